/*
 * Writes a file under a temporary name and renames it over the target as the last step. The calls
 * go in one order: construct, write once, rename_into_place; write closes the descriptor, so a
 * second write fails. fd_ and temporary_ record what still has to be cleaned up, and the
 * destructor closes and unlinks by them.
 */
#include "hostlib/replacing_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace hostlib {
namespace {

std::string name_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The permissions a newly created file gets (mkstemp's are owner-only).
mode_t new_file_mode() {
  // The mask can be read only by setting it, so it is set and put straight back. With a mask of
  // 022 a new file gets 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

ReplacingFile::ReplacingFile(std::string target, std::string name)
    : target_(std::move(target)), name_(name.empty() ? target_ : std::move(name)) {
  if (target_.empty() || target_.back() == '/') fail("no file name");
  struct stat info;
  if (stat(target_.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) fail("it is a directory");
    // Renaming onto a device or a pipe would replace it, not write to it.
    if (!S_ISREG(info.st_mode)) fail("it is not a regular file");
  }
  // out/a.bin gives out/.a.bin.tmp-XXXXXX; mkstemp writes the chosen characters over the Xs in
  // place.
  std::string pattern = directory_of(target_) + "/." + name_of(target_) + ".tmp-XXXXXX";
  fd_ = mkstemp(&pattern[0]);
  if (fd_ < 0) fail("cannot create a file in " + directory_of(target_) + ": " + strerror(errno));
  temporary_ = pattern;
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) close(fd_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

void ReplacingFile::write(const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(strerror(errno));
    done += size_t(n);
  }
  if (fchmod(fd_, new_file_mode()) != 0 || fsync(fd_) != 0) fail(strerror(errno));
  // fd_ is reset before closing, so that the destructor does not close the same number again when
  // this close fails.
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) fail(strerror(errno));
}

void ReplacingFile::rename_into_place() {
  if (rename(temporary_.c_str(), target_.c_str()) != 0) fail(strerror(errno));
  temporary_.clear();
}

void ReplacingFile::fail(const std::string& why) const {
  throw std::runtime_error("cannot write " + name_ + ": " + why);
}

}  // namespace hostlib
