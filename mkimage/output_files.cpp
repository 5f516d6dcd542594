#include "mkimage/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "mkimage/interrupt.h"

namespace bootimage {
namespace {

std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void fail(const std::string& path, const std::string& what) {
  throw std::runtime_error("cannot write " + path + ": " + what);
}

// The permissions a newly created file gets (mkstemp's are owner-only).
mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void write_all(int fd, const std::vector<uint8_t>& bytes, const std::string& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(path, strerror(errno));
    done += size_t(n);
  }
}

// Creates the temporary file beside `target` that is renamed onto it once
// written; sets `path` to its name. Returns the open file.
int create_temporary(const std::string& target, std::string& path) {
  std::string pattern = directory_of(target) + "/." + name_of(target) + ".tmp-XXXXXX";
  const int fd = mkstemp(&pattern[0]);
  if (fd < 0) fail(target, "cannot create a file in " + directory_of(target) + ": " + strerror(errno));
  path = pattern;
  return fd;
}

// A written temporary file beside its target, removed unless renamed.
class Temporary {
 public:
  explicit Temporary(const OutputFile& output) : target_(output.path) {
    check_output_place(target_);
    const int fd = create_temporary(target_, path_);
    try {
      write_all(fd, output.bytes, target_);
      if (fchmod(fd, new_file_mode()) != 0 || fsync(fd) != 0) fail(target_, strerror(errno));
    } catch (...) {
      close(fd);
      unlink(path_.c_str());
      throw;
    }
    if (close(fd) != 0) {
      unlink(path_.c_str());
      fail(target_, strerror(errno));
    }
  }
  ~Temporary() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  void rename_into_place() {
    if (rename(path_.c_str(), target_.c_str()) != 0) fail(target_, strerror(errno));
    path_.clear();
  }

 private:
  std::string target_;
  std::string path_;  // empty once renamed
};

}  // namespace

void check_output_place(const std::string& path) {
  if (path.empty() || path.back() == '/') fail(path, "no file name");
  struct stat info;
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) fail(path, "it is a directory");
    // Renaming onto a device or a pipe would replace it, not write to it.
    if (!S_ISREG(info.st_mode)) fail(path, "it is not a regular file");
  }
  const std::string directory = directory_of(path);
  const std::string cannot_create = "cannot create a file in " + directory + ": ";
  if (stat(directory.c_str(), &info) != 0) fail(path, cannot_create + strerror(errno));
  if (!S_ISDIR(info.st_mode)) fail(path, cannot_create + strerror(ENOTDIR));
  if (access(directory.c_str(), W_OK | X_OK) != 0) fail(path, cannot_create + strerror(errno));

  // Permissions do not tell everything (a pseudo-filesystem such as /proc,
  // a read-only mount, a full inode table): create the temporary file the
  // writing will use, and remove it again.
  std::string temporary;
  const int fd = create_temporary(path, temporary);
  close(fd);
  unlink(temporary.c_str());
}

void write_outputs(const std::vector<OutputFile>& outputs) {
  std::vector<std::unique_ptr<Temporary>> written;
  for (const OutputFile& output : outputs) written.push_back(std::make_unique<Temporary>(output));
  // Stopped before the first rename, no target changes; after it, all do.
  throw_if_interrupted();
  for (auto& temporary : written) temporary->rename_into_place();
}

}  // namespace bootimage
