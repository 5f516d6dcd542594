// mkbootimage: joins the loader and a kernel into a boot image, and wraps
// it in an ELF file. Every check comes before anything is written.
#include <iostream>

#include "config/settings.h"
#include "mkimage/build_image.h"
#include "mkimage/elf_wrapper.h"
#include "hostlib/hex.h"
#include "mkimage/input_file.h"
#include "mkimage/input_kind.h"
#include "mkimage/interrupt.h"
#include "mkimage/kernel_packer.h"
#include "mkimage/options.h"
#include "mkimage/output_files.h"
#include "mkimage/prerequisites.h"
#include "mkimage/same_file.h"
#include "mkimage/stream_check.h"
#include "mkimage/stream_header.h"

namespace bootimage {

using hostlib::hex;
namespace {

// Exit statuses.
constexpr int kWritten = 0, kBadInput = 1, kBadCommandLine = 2;

// KSEG0 maps physical memory from 0 up, cached.
constexpr uint64_t kKseg0Base = 0x80000000;

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare name comes back whole:
// "/opt/x/objcopy" and "objcopy" both give "objcopy".
std::string file_name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The input, read and checked: a stream the loader can use, or a raw kernel
// that fits below the link address.
std::vector<uint8_t> checked_input(const Options& o, const LoaderFiles& loader) {
  std::vector<uint8_t> input = read_input_file(o.input);
  if (o.input_is_stream) {
    check_not_foreign_format(o.input, input);
    try {
      check_stream_header(input);
    } catch (const std::exception& e) {
      // The header check sees bytes only and cannot name the file, so the path is put in front of
      // its message here.
      throw std::runtime_error(o.input + ": " + e.what());
    }
    return input;
  }
  check_raw_kernel(o.input, input, file_name_of(loader.objcopy));
  // The raw size is what counts, not the packed one, because the loader writes the unpacked kernel
  // from the load address upwards. A kernel of exactly MAX_KERNEL_SIZE bytes still passes.
  if (input.size() > MAX_KERNEL_SIZE)
    throw std::runtime_error(o.input + ": the kernel is " + std::to_string(input.size()) + " (" +
                             hex(input.size()) + ") bytes; from " + hex(KERNEL_LOAD_ADDRESS) +
                             " it would reach past the loader's link address " + hex(LINK_ADDRESS) +
                             ": at most " + hex(MAX_KERNEL_SIZE) + " bytes fit");
  return input;
}

// A given stream, unpacked as the board would: refused unless it unpacks
// to its stated size (or, when allowed, ends early at an end marker).
void check_given_stream(const Options& o, const std::vector<uint8_t>& stream) {
  const HostUnpacking u = unpack_on_host(stream);
  const std::string stated = std::to_string(u.header.unpacked_size);
  // Tested before the early end, so --allow-early-end never lets a damaged stream through.
  if (u.data_error)
    throw std::runtime_error(o.input + ": the stream would fail to unpack at boot: the loader's decoder stops "
                             "with its data error after " + std::to_string(u.produced()) + " of the " + stated +
                             " bytes the header states (the stream is cut short or damaged), and the board "
                             "halts; give the whole stream, as the encoder wrote it, or the raw kernel image "
                             "without --stream");
  // With 8000000 bytes stated and a marker after 5000000, the message speaks of the remaining
  // 3000000 bytes. The same text serves as the refusal and as the warning, depending on the
  // option.
  if (u.ended_early()) {
    const std::string what = "the stream's end marker comes after " + std::to_string(u.produced()) + " of the " +
                             stated + " bytes the header states: the loader unpacks only those and starts a "
                             "kernel whose remaining " + std::to_string(u.header.unpacked_size - u.produced()) +
                             " bytes hold whatever memory held";
    if (!o.allow_early_end)
      throw std::runtime_error(o.input + ": " + what + "; give a stream that states its true size (or the raw "
                               "kernel image without --stream), or --allow-early-end if that is what you want");
    std::cerr << "mkbootimage: warning: " << o.input << ": " << what << "\n";
  }
}

// A stream packed here, unpacked with the loader's decoder: it must give
// the kernel back byte for byte. Only when it does not is it decoded again,
// to say how far it went.
void check_packed_stream(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& kernel) {
  // The usual path ends here. The second decoding costs time only on failure, where its count of
  // produced bytes goes into the message.
  if (unpacks_to(stream, kernel)) return;
  const HostUnpacking u = unpack_on_host(stream);
  throw std::runtime_error("internal error: the stream lzma_alone made does not unpack to the kernel with the "
                           "loader's decoder (" +
                           (u.data_error ? "a data error after " + std::to_string(u.produced()) + " of " +
                                               std::to_string(kernel.size()) + " bytes"
                                         : std::string("other bytes than the kernel's")) +
                           "); nothing is written; try other packing options, and report it");
}

// Works out the RAM figure from the linked image and the stream's own header. The workspace size
// depends on the stream, so two images with the same loader can need different amounts of RAM.
void print_summary(const std::vector<uint8_t>& stream, const BootImage& image) {
  const StreamHeader header = read_stream_header(stream);
  // A word is 4 bytes. Widening before the multiplication keeps the product, and the sum on the
  // next line, from wrapping at 32 bits.
  const uint64_t workspace_bytes = 4 * uint64_t(workspace_words(header));
  const uint64_t ram_end = image.symbol("stack_top") + workspace_bytes;
  // The summary goes to standard error like the other progress messages. A ram_end of 0x82010000
  // would be shown as physical 0x2010000, the KSEG0 base taken off.
  std::cerr << "mkbootimage: the stream: lc " << header.lc() << ", lp " << header.lp() << ", pb " << header.pb()
            << ", " << header.unpacked_size << " (" << hex(header.unpacked_size)
            << ") bytes of kernel stated\n"
            << "mkbootimage: the boot image: " << image.bytes.size() << " bytes, loaded at "
            << hex(KERNEL_LOAD_ADDRESS) << " and started at its first byte, " << hex(KERNEL_LOAD_ADDRESS) << "\n"
            << "mkbootimage: RAM must reach physical " << hex(ram_end - kKseg0Base) << " (" << hex(ram_end)
            << " in KSEG0): the end of the decoder's workspace, " << workspace_bytes << " bytes from stack_top "
            << hex(image.symbol("stack_top")) << "\n";
}

// Carries one command from input to written outputs. The order is deliberate: cheap checks of the
// input, the output places and the tools come first, then packing, unpacking and linking, and the
// output files are written only when all of that has succeeded. Any step stops the run by
// throwing, and run() turns that into a message and a status.
void make_outputs(const Options& o) {
  const LoaderFiles loader = LoaderFiles::located();
  const std::vector<uint8_t> input = checked_input(o, loader);
  check_outputs_spare_the_input(o.input, {o.elf_output, o.raw_output});
  // Everything the writing and the linking need, before a long packing.
  for (const std::string& path : {o.elf_output, o.raw_output})
    if (!path.empty()) check_output_place(path);
  check_loader_files(loader);
  // With --stream the encoder is never run, so it need not be installed.
  if (!o.input_is_stream) check_encoder(o.packing.encoder);

  std::vector<uint8_t> stream;
  if (o.input_is_stream) {
    // The two branches check different things: a given stream has no kernel to compare with and is
    // measured against its own header, while a packed one is compared with the input itself.
    check_given_stream(o, input);
    stream = input;
  } else {
    stream = pack_kernel(input, o.packing, std::cerr);
    check_packed_stream(stream, input);
  }
  const BootImage image = build_boot_image(stream, loader);

  // The ELF file is pushed first when it is asked for, and the message below relies on that when
  // it takes outputs.front() for its size.
  std::vector<OutputFile> outputs;
  if (!o.elf_output.empty()) outputs.push_back({o.elf_output, make_elf_wrapper(image.bytes)});
  if (!o.raw_output.empty()) outputs.push_back({o.raw_output, image.bytes});
  // Both outputs are handed over in one call, after every byte of them has been made in memory.
  write_outputs(outputs);

  if (!o.elf_output.empty())
    std::cerr << "mkbootimage: wrote " << o.elf_output << " (" << outputs.front().bytes.size()
              << " bytes: the ELF wrapper)\n";
  if (!o.raw_output.empty())
    std::cerr << "mkbootimage: wrote " << o.raw_output << " (" << image.bytes.size()
              << " bytes: the boot image, to load at " << hex(KERNEL_LOAD_ADDRESS) << ")\n";
  // Printed last, so a summary appears only for outputs that have been written.
  print_summary(stream, image);
}

// Maps each way of ending to an exit status. A bad command line is caught apart from the rest and
// ends with 2 before the input is opened. Help is looked at before version, so with both given
// only the help text is printed.
int run(const std::vector<std::string>& args) {
  Options options;
  try {
    options = parse_options(args);
  } catch (const UsageError& e) {
    std::cerr << "mkbootimage: " << e.what() << "\nTry 'mkbootimage --help'.\n";
    return kBadCommandLine;
  }
  if (options.help) {
    std::cout << usage_text();
    return kWritten;
  }
  if (options.version) {
    std::cout << version_text();
    return kWritten;
  }
  try {
    // Interrupted is a std::runtime_error, so a signal noticed on the way is reported here like
    // any other failure.
    make_outputs(options);
  } catch (const std::exception& e) {
    std::cerr << "mkbootimage: " << e.what() << "\n";
    return kBadInput;
  }
  return kWritten;
}

}  // namespace
}  // namespace bootimage

// Installs the handlers before any work and looks at the recorded signal after run() has returned,
// when its local objects, and with them the scratch directories, are gone. The status is returned
// only if no signal came, since otherwise the process ends inside end_if_interrupted.
int main(int argc, char** argv) {
  bootimage::catch_interrupts();
  const int status = bootimage::run(std::vector<std::string>(argv + 1, argv + argc));
  bootimage::end_if_interrupted();
  return status;
}
