#include "mkimage/same_file.h"

#include <sys/stat.h>

#include <optional>
#include <stdexcept>

namespace bootimage {
namespace {

struct FileIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const FileIdentity& o) const { return device == o.device && inode == o.inode; }
};

// The file a path leads to, through symbolic links; none when it does not exist.
std::optional<FileIdentity> identity(const std::string& path) {
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

void check_one(const std::string& input, const std::optional<FileIdentity>& input_file, const std::string& output,
               const char* option) {
  if (!input_file || !(identity(output) == input_file)) return;
  const std::string by = output == input ? "" : " by another name";
  throw std::runtime_error("cannot write " + output + ": it is the input file " + input + by +
                           ", and writing the output would destroy the input; give " + option +
                           " a name of its own");
}

}  // namespace

void check_outputs_spare_the_input(const std::string& input, const OutputNames& outputs) {
  const std::optional<FileIdentity> input_file = identity(input);
  check_one(input, input_file, outputs.elf, "-o");
  check_one(input, input_file, outputs.raw, "--raw");
  const std::optional<FileIdentity> elf = identity(outputs.elf);
  if (elf && identity(outputs.raw) == elf)
    throw std::runtime_error("-o and --raw name the same file ('" + outputs.elf + "' and '" + outputs.raw +
                             "' are one file by two names): give the two outputs different names");
}

}  // namespace bootimage
