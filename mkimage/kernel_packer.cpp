/*
 * Turns a kernel in memory into an LZMA stream in memory by way of two scratch files and one run
 * of the encoder. The header that comes back is read twice: once to see whether the size must be
 * filled in, and once more to compare the final bytes with what was asked for. The payload itself
 * is not decoded here, so a caller that wants proof of the contents has to unpack the stream.
 */
#include "mkimage/kernel_packer.h"

#include <cstdio>
#include <stdexcept>

#include "hostlib/hex.h"
#include "mkimage/input_file.h"
#include "mkimage/run_tool.h"
#include "mkimage/stream_header.h"
#include "mkimage/temp_dir.h"
#include "hostlib/file_bytes.h"

namespace bootimage {

using hostlib::hex;
namespace {

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// For example, 2500000 of 10000000 bytes gives "25.0%".
std::string percent(size_t part, size_t whole) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", 100.0 * double(part) / double(whole));
  return text;
}

}  // namespace

// Found on PATH, like the cross tools.
std::string PackOptions::default_encoder() { return "lzma_alone"; }

// The default options give -lc0 -lp0 -pb2 -d25. The progress line prints this same list, so what
// is shown is what the encoder was given.
std::vector<std::string> encoder_switches(const PackOptions& o) {
  std::vector<std::string> switches = {"-lc" + std::to_string(o.lc), "-lp" + std::to_string(o.lp),
                                       "-pb" + std::to_string(o.pb), "-d" + std::to_string(o.dict_bits)};
  if (o.end_marker) switches.push_back("-eos");
  return switches;
}

std::vector<uint8_t> pack_kernel(const std::vector<uint8_t>& kernel, const PackOptions& options,
                                 std::ostream& progress) {
  TempDir dir;
  // The encoder packs exactly the bytes that were read and checked.
  file_bytes::write(dir.file("kernel.bin"), kernel);

  std::vector<std::string> argv = {options.encoder, "e", dir.file("kernel.bin"), dir.file("kernel.lzma")};
  for (const std::string& s : encoder_switches(options)) argv.push_back(s);
  // std::endl flushes, so the line is out before the encoder starts its long run.
  progress << "mkbootimage: packing the kernel (" << kernel.size() << " bytes) with lzma_alone "
           << joined(encoder_switches(options)) << " ..." << std::endl;
  run_tool_or_throw(argv);
  std::vector<uint8_t> stream = read_input_file(dir.file("kernel.lzma"));

  const StreamHeader header = read_stream_header(stream);
  // With an end marker the encoder writes the unknown-size form; the loader
  // needs the size, and a decoder that knows it stops before the marker.
  if (options.end_marker && header.unpacked_size == kUnknownSize) set_unpacked_size(stream, kernel.size());

  // Read afresh because `header` was taken before the size could be patched into the stream.
  const StreamHeader written = read_stream_header(stream);
  // The dictionary is compared as a byte count: dict_bits 25 asks for 1 << 25 = 33554432. The cast
  // keeps the shift unsigned.
  if (written.properties != properties_byte(options.lc, options.lp, options.pb) ||
      written.dictionary_size != uint32_t(1) << options.dict_bits || written.unpacked_size != kernel.size())
    throw std::runtime_error("lzma_alone wrote an unexpected header (properties " +
                             std::to_string(written.properties) + ", dictionary " +
                             hex(written.dictionary_size) + ", size " + hex(written.unpacked_size) + ")");

  progress << "mkbootimage: packed into " << stream.size() << " bytes (" << percent(stream.size(), kernel.size())
           << " of the kernel)" << std::endl;
  return stream;
}

}  // namespace bootimage
