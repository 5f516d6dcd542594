// A file that replaces its target whole or not at all: it is written to a
// temporary file beside the target (the same directory, so the same file
// system) and renamed onto it only when written. Until then the target
// keeps what it held, and a failure or an early end leaves nothing behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostlib {

class ReplacingFile {
 public:
  // Creates the temporary file beside `target`. Throws std::runtime_error,
  // "cannot write NAME: why", when there is no file name, a directory or
  // another file that is not a regular one is in the target's place, or no
  // file can be created there. NAME is `name` when given, else the target.
  explicit ReplacingFile(std::string target, std::string name = "");
  ~ReplacingFile();  // removes the temporary file unless it was renamed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Writes the bytes, gives the file the usual permissions of a new file
  // and flushes it to disk; throws std::runtime_error as above.
  void write(const std::vector<uint8_t>& bytes);
  // Renames the written file onto the target; throws std::runtime_error as above.
  void rename_into_place();

 private:
  [[noreturn]] void fail(const std::string& why) const;

  std::string target_;
  std::string name_;
  std::string temporary_;  // empty once renamed
  int fd_ = -1;            // open until written
};

// The directory part of a path: "." for a bare file name.
std::string directory_of(const std::string& path);

}  // namespace hostlib
