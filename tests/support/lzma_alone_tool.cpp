/*
 * Passes bytes through an external command: run writes the input to a scratch file, starts the
 * tool and reads back the file it left. A nonzero exit status becomes an empty optional when
 * decoding, where refusal is an answer the tests compare, but an exception when encoding.
 */
#include "tests/support/lzma_alone_tool.h"

#include <sstream>
#include <stdexcept>

#include "hostlib/file_bytes.h"
#include "mkimage/run_tool.h"
#include "mkimage/temp_dir.h"

namespace lzma_craft {
namespace {

// lzma_alone COMMAND in out SWITCHES..., in a scratch directory of its own.
bool run(const std::string& command, const std::vector<uint8_t>& input, const std::string& switches,
         std::vector<uint8_t>& output) {
  bootimage::TempDir dir;
  file_bytes::write(dir.file("in"), input);
  std::vector<std::string> argv = {LZMA_ALONE, command, dir.file("in"), dir.file("out")};
  // Splitting is by whitespace alone, without quoting: "-lc0 -eos" adds two arguments and an empty
  // string adds none.
  std::istringstream words(switches);
  for (std::string w; words >> w;) argv.push_back(w);
  if (bootimage::run_tool(argv).status != 0) return false;
  output = file_bytes::read(dir.file("out"));
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> lzma_alone_decode(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> decoded;
  if (!run("d", file, "", decoded)) return std::nullopt;
  return decoded;
}

std::vector<uint8_t> lzma_alone_encode(const std::vector<uint8_t>& data, const std::string& switches) {
  std::vector<uint8_t> encoded;
  if (!run("e", data, switches, encoded)) throw std::runtime_error("lzma_alone e " + switches + " failed");
  return encoded;
}

}  // namespace lzma_craft
