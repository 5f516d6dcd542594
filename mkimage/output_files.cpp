#include "mkimage/output_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "hostlib/replacing_file.h"
#include "mkimage/interrupt.h"

namespace bootimage {

void check_output_place(const std::string& path) {
  const std::string directory = hostlib::directory_of(path);
  const std::string cannot_create = "cannot create a file in " + directory + ": ";
  struct stat info;
  const auto fail = [&](const std::string& why) { throw std::runtime_error("cannot write " + path + ": " + why); };
  if (!path.empty() && path.back() != '/') {
    if (stat(directory.c_str(), &info) != 0) fail(cannot_create + strerror(errno));
    if (!S_ISDIR(info.st_mode)) fail(cannot_create + strerror(ENOTDIR));
    if (access(directory.c_str(), W_OK | X_OK) != 0) fail(cannot_create + strerror(errno));
  }
  // Permissions do not tell everything (a pseudo-filesystem such as /proc,
  // a read-only mount, a full inode table): create the temporary file the
  // writing will use, and remove it again.
  hostlib::ReplacingFile trial(path);
}

void write_outputs(const std::vector<OutputFile>& outputs) {
  std::vector<std::unique_ptr<hostlib::ReplacingFile>> written;
  for (const OutputFile& output : outputs) {
    written.push_back(std::make_unique<hostlib::ReplacingFile>(output.path));
    written.back()->write(output.bytes);
  }
  // Stopped before the first rename, no target changes; after it, all do.
  throw_if_interrupted();
  for (auto& file : written) file->rename_into_place();
}

}  // namespace bootimage
