/*
 * Reads and writes whole files in binary mode and turns stream failures into exceptions that carry
 * the path.
 */
#include "hostlib/file_bytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace file_bytes {

std::vector<uint8_t> read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path + ": check the path and its permissions");
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  return bytes;
}

void write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing flushes the buffered bytes, so a full disk may show only here; that is why the state
  // is tested afterwards.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace file_bytes
