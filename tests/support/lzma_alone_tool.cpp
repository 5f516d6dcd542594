#include "tests/support/lzma_alone_tool.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace lzma_craft {
namespace {

// A pair of file names of this process's own, removed again on destruction.
struct TempFiles {
  TempFiles() {
    static unsigned counter = 0;
    const std::string stem = (std::filesystem::temp_directory_path() /
                              ("lzma_craft_" + std::to_string(getpid()) + "_" + std::to_string(counter++)))
                                 .string();
    input = stem + ".in";
    output = stem + ".out";
  }
  ~TempFiles() {
    std::remove(input.c_str());
    std::remove(output.c_str());
  }
  std::string input, output;
};

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool run(const std::string& command, const TempFiles& files, const std::string& switches) {
  const std::string line = std::string(LZMA_ALONE) + " " + command + " " + files.input + " " + files.output +
                           " " + switches + " >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

}  // namespace

std::optional<std::vector<uint8_t>> lzma_alone_decode(const std::vector<uint8_t>& file) {
  TempFiles files;
  write_file(files.input, file);
  if (!run("d", files, "")) return std::nullopt;
  return read_file(files.output);
}

std::vector<uint8_t> lzma_alone_encode(const std::vector<uint8_t>& data, const std::string& switches) {
  TempFiles files;
  write_file(files.input, data);
  if (!run("e", files, switches)) throw std::runtime_error("lzma_alone e " + switches + " failed");
  return read_file(files.output);
}

}  // namespace lzma_craft
