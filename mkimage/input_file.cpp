#include "mkimage/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace bootimage {
namespace {

[[noreturn]] void fail(const std::string& path, const std::string& what) {
  throw std::runtime_error("cannot read " + path + ": " + what);
}

// Closes the file however reading ends.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() { close(fd); }
};

}  // namespace

std::vector<uint8_t> read_input_file(const std::string& path) {
  // O_NONBLOCK: opening a FIFO or a device must not wait; anything but a
  // regular file is refused below, and regular files ignore the flag.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fail(path, strerror(errno));
  const FileDescriptor file{fd};

  struct stat info;
  if (fstat(fd, &info) != 0) fail(path, strerror(errno));
  if (S_ISDIR(info.st_mode)) fail(path, "it is a directory, not a file");
  if (!S_ISREG(info.st_mode)) fail(path, "it is not a regular file");
  if (info.st_size == 0) fail(path, "the file is empty");

  std::vector<uint8_t> bytes(size_t(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(path, strerror(errno));
    if (n == 0) fail(path, "the file became shorter while it was read");
    done += size_t(n);
  }
  return bytes;
}

}  // namespace bootimage
