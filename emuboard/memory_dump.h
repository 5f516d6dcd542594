// The `emuboard` command's memory dumps: each file is made ready beside its
// target before the run (so a place that cannot be written is found before
// the run starts) and filled and renamed into place when the run has ended,
// so a failure never leaves half a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace emuboard {

class DumpFile {
 public:
  // Creates the temporary file beside `path`; throws std::runtime_error,
  // naming the file, when it cannot.
  explicit DumpFile(std::string path);
  ~DumpFile();  // removes the temporary file unless it was committed
  DumpFile(const DumpFile&) = delete;
  DumpFile& operator=(const DumpFile&) = delete;

  // Writes the bytes and renames the file into place; throws
  // std::runtime_error, naming the file, when it cannot.
  void commit(const std::vector<uint8_t>& bytes);

 private:
  std::string target_;
  std::string temporary_;  // empty once committed
  int fd_ = -1;
};

}  // namespace emuboard
