// mkbootimage: joins the loader and a kernel into a boot image, and wraps
// it in an ELF file. Every check comes before anything is written.
#include <iostream>

#include "config/settings.h"
#include "mkimage/build_image.h"
#include "mkimage/elf_wrapper.h"
#include "hostlib/hex.h"
#include "mkimage/input_file.h"
#include "mkimage/interrupt.h"
#include "mkimage/kernel_packer.h"
#include "mkimage/options.h"
#include "mkimage/output_files.h"
#include "mkimage/stream_header.h"

namespace bootimage {

using hostlib::hex;
namespace {

// Exit statuses.
constexpr int kWritten = 0, kBadInput = 1, kBadCommandLine = 2;

// The input, read and checked: a stream the loader can use, or a kernel
// that fits below the link address.
std::vector<uint8_t> checked_input(const Options& o) {
  std::vector<uint8_t> input = read_input_file(o.input);
  if (o.input_is_stream) {
    try {
      check_stream_header(input);
    } catch (const std::exception& e) {
      throw std::runtime_error(o.input + ": " + e.what());
    }
  } else if (input.size() > MAX_KERNEL_SIZE) {
    throw std::runtime_error(o.input + ": the kernel is " + std::to_string(input.size()) + " (" +
                             hex(input.size()) + ") bytes; from " + hex(KERNEL_LOAD_ADDRESS) +
                             " it would reach past the loader's link address " + hex(LINK_ADDRESS) +
                             ": at most " + hex(MAX_KERNEL_SIZE) + " bytes fit");
  }
  return input;
}

void make_outputs(const Options& o) {
  const std::vector<uint8_t> input = checked_input(o);
  const LoaderFiles loader = LoaderFiles::located();
  // The outputs' places before packing, so that a long packing is not wasted.
  for (const std::string& path : {o.elf_output, o.raw_output})
    if (!path.empty()) check_output_place(path);

  const std::vector<uint8_t> stream = o.input_is_stream ? input : pack_kernel(input, o.packing, std::cerr);
  const BootImage image = build_boot_image(stream, loader);

  std::vector<OutputFile> outputs;
  if (!o.elf_output.empty()) outputs.push_back({o.elf_output, make_elf_wrapper(image.bytes)});
  if (!o.raw_output.empty()) outputs.push_back({o.raw_output, image.bytes});
  write_outputs(outputs);

  if (!o.elf_output.empty())
    std::cerr << "mkbootimage: wrote " << o.elf_output << " (" << outputs.front().bytes.size()
              << " bytes: the ELF wrapper)\n";
  if (!o.raw_output.empty())
    std::cerr << "mkbootimage: wrote " << o.raw_output << " (" << image.bytes.size()
              << " bytes: the boot image, to load at " << hex(KERNEL_LOAD_ADDRESS) << ")\n";
}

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
  try {
    make_outputs(options);
  } catch (const std::exception& e) {
    std::cerr << "mkbootimage: " << e.what() << "\n";
    return kBadInput;
  }
  return kWritten;
}

}  // namespace
}  // namespace bootimage

int main(int argc, char** argv) {
  bootimage::catch_interrupts();
  const int status = bootimage::run(std::vector<std::string>(argv + 1, argv + argc));
  bootimage::end_if_interrupted();
  return status;
}
