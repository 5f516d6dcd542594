/*
 * Checks one case's outputs by taking them apart and rebuilding them. check_written_image gets the
 * image out of the ELF wrapper if the case names one, otherwise from the raw file, and hands it to
 * check_image, which splits it at the loader's length, links the tail again and compares. The
 * helpers append their findings to one shared list, so a run can report several problems.
 * Exceptions are caught only while the wrapper is read; one thrown by the relinking goes on to the
 * caller.
 */
#include "fuzz/written_image_check.h"

#include <fstream>
#include <algorithm>
#include <iterator>
#include <optional>

#include "config/settings.h"
#include "elf32/elf32_file.h"
#include "mkimage/build_image.h"
#include "mkimage/link.h"
#include "tests/support/sdk_decoder.h"

namespace mkbootimage_campaign {
namespace {

constexpr uint16_t kExecutable = 2, kMips = 8;
constexpr uint32_t kLoadSegment = 1;
constexpr size_t kStreamHeaderSize = 13;

// A file that cannot be opened gives an empty vector rather than an exception, so a missing raw
// image shows up as a mismatch or as too short.
std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The segment of a well-formed wrapper, or nothing with the problem noted.
std::optional<std::vector<uint8_t>> wrapped_image(const std::string& path, std::vector<std::string>& problems) {
  try {
    const elf32::File elf(read_file(path));
    std::vector<const elf32::Segment*> loads;
    for (const elf32::Segment& s : elf.segments())
      if (s.type == kLoadSegment) loads.push_back(&s);
    if (elf.type() != kExecutable || elf.machine() != kMips || elf.entry() != KERNEL_LOAD_ADDRESS) {
      problems.push_back(path + " is not an executable MIPS ELF file entered at the load address");
    } else if (loads.size() != 1) {
      problems.push_back(path + " has " + std::to_string(loads.size()) + " loadable segments, not one");
    } else if (loads[0]->vaddr != KERNEL_LOAD_ADDRESS || loads[0]->paddr != KERNEL_LOAD_ADDRESS ||
               loads[0]->filesz != loads[0]->memsz) {
      problems.push_back(path + "'s segment is not placed whole at the load address");
    } else {
      return elf.segment_bytes(*loads[0]);
    }
  } catch (const std::exception& e) {
    problems.push_back(path + " does not parse as an ELF file: " + e.what());
  }
  return std::nullopt;
}

// The image must be the loader linked with its payload, and the payload the
// stream given or one that unpacks to the kernel given.
void check_image(const HostileCase& c, const std::vector<uint8_t>& image, std::vector<std::string>& problems) {
  // Measuring the loader costs a link of its own, so the result is kept for later cases.
  static const size_t loader_length = bootimage::loader_length();
  // This must come before the split: the range below needs at least loader_length bytes, and
  // link_boot_image throws for a payload under 13. With a loader of 4000 bytes, 4012 is refused
  // and 4013 leaves a bare header.
  if (image.size() < loader_length + kStreamHeaderSize) {
    problems.push_back("the image is " + std::to_string(image.size()) + " bytes, too short to hold a stream");
    return;
  }
  const std::vector<uint8_t> payload(image.begin() + long(loader_length), image.end());
  if (bootimage::link_boot_image(payload).bytes != image)
    problems.push_back("the image is not the loader linked with its payload");
  if (c.stream && payload != *c.stream) problems.push_back("the image's payload is not the stream given");
  if (c.kernel) {
    const lzma_craft::SdkResult unpacked = lzma_craft::sdk_decode(payload, MAX_KERNEL_SIZE);
    // Both ways of finishing count, by size or by marker; matching output under another verdict is
    // still a problem.
    const bool ended = unpacked.verdict == lzma_craft::SdkVerdict::SizeReached ||
                       unpacked.verdict == lzma_craft::SdkVerdict::EndMarker;
    if (!ended || unpacked.output != *c.kernel)
      problems.push_back(std::string("the image's payload does not unpack to the kernel given (") +
                         to_string(unpacked.verdict) + ", " + std::to_string(unpacked.output.size()) + " bytes)");
  }
}

}  // namespace

std::vector<std::string> check_written_image(const HostileCase& c) {
  std::vector<std::string> problems;
  const std::string root = c.setting.directory + "/";
  std::optional<std::vector<uint8_t>> image;
  if (!c.elf_output.empty()) image = wrapped_image(root + c.elf_output, problems);
  if (!c.raw_output.empty()) {
    const std::vector<uint8_t> raw = read_file(root + c.raw_output);
    if (image && raw != *image) problems.push_back("the raw image differs from the ELF wrapper's segment");
    // A wrapper that was named but rejected is not replaced by the raw image; its problem is
    // already on the list.
    if (!image && c.elf_output.empty()) image = raw;
  }
  if (image) check_image(c, *image, problems);
  return problems;
}

}  // namespace mkbootimage_campaign
