/*
 * Builds the list of intact streams from a fixed table of recipes. Each recipe pairs a kernel with
 * packer switches and an end marker choice; make_base_streams packs it, names it and measures how
 * much of the result is needed. The test kernel is read from the board build directory, so that
 * build must come first, or the call throws.
 */
#include "fuzz/base_streams.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/on_board/streams.h"

namespace stream_campaign {
namespace {

// The test kernel as the board-side build leaves it: real code.
std::vector<uint8_t> test_kernel() {
  const std::string path = std::string(BOARD_BUILD_DIR) + "/testkernel.bin";
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Recipe {
  const char* kernel_name;
  std::vector<uint8_t> kernel;
  const char* switches;
  bool end_marker;
};

}  // namespace

std::vector<BaseStream> make_base_streams() {
  // The sizes 4103 and 4091 fall on either side of 4096. Several rows share a kernel name, so the
  // byte count and switches in the stream's name tell them apart.
  const Recipe recipes[] = {
      {"1-byte kernel", boot_test::sample_kernel(1, 11), "-lc3 -lp0 -pb2 -d16", false},
      {"1-byte kernel", boot_test::sample_kernel(1, 12), "-lc0 -lp0 -pb0 -d12", true},
      {"test kernel", test_kernel(), "-lc1 -lp2 -pb2 -d21", false},
      {"4 KB kernel", boot_test::sample_kernel(4096 + 7, 13), "-lc0 -lp0 -pb0 -d16", false},
      {"4 KB kernel", boot_test::sample_kernel(4096 - 5, 14), "-lc4 -lp4 -pb4 -d16", true},
      {"20 KB kernel", boot_test::sample_kernel(20000, 15), "-lc3 -lp0 -pb2 -d16", false},
      {"100 KB kernel", boot_test::sample_kernel(100000, 16), "-lc1 -lp2 -pb2 -d21", false},
  };
  std::vector<BaseStream> bases;
  for (const Recipe& r : recipes) {
    BaseStream base;
    base.name = std::string(r.kernel_name) + " (" + std::to_string(r.kernel.size()) + " bytes), " + r.switches +
                (r.end_marker ? " with end marker" : "");
    base.stream = r.end_marker ? boot_test::pack_with_end_marker(r.kernel, r.switches)
                               : boot_test::pack(r.kernel, r.switches);
    // Measured on the packed stream, since the length depends on the switches and the end marker.
    base.needed = boot_test::needed_length(base.stream);
    bases.push_back(base);
  }
  return bases;
}

}  // namespace stream_campaign
