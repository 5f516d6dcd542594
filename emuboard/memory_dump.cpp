/*
 * Writes a dump through a temporary file that replaces the target only once it is complete. The
 * constructor creates the file, commit fills and renames it, and the destructor removes what was
 * not committed. fd_ and temporary_ record what is still to be cleaned up, and commit gives up
 * both, so it can succeed only once per object.
 */
#include "emuboard/memory_dump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace emuboard {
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
  throw std::runtime_error("cannot write the dump " + path + ": " + what);
}

// The permissions a newly created file gets (mkstemp's are owner-only).
mode_t new_file_mode() {
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

DumpFile::DumpFile(std::string path) : target_(std::move(path)) {
  if (target_.empty() || target_.back() == '/') fail(target_, "no file name");
  struct stat info;
  if (stat(target_.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    fail(target_, S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file");
  // The same directory keeps both names on one file system, which rename needs.
  std::string pattern = directory_of(target_) + "/." + name_of(target_) + ".tmp-XXXXXX";
  fd_ = mkstemp(&pattern[0]);
  if (fd_ < 0) fail(target_, "cannot create a file in " + directory_of(target_) + ": " + strerror(errno));
  temporary_ = pattern;
}

DumpFile::~DumpFile() {
  if (fd_ >= 0) close(fd_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

void DumpFile::commit(const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(target_, strerror(errno));
    // write may take fewer bytes than asked, so the loop goes on from here.
    done += size_t(n);
  }
  if (fchmod(fd_, new_file_mode()) != 0 || fsync(fd_) != 0) fail(target_, strerror(errno));
  const int fd = fd_;
  // Cleared before close, so that the destructor does not close the descriptor again if this
  // fails.
  fd_ = -1;
  if (close(fd) != 0) fail(target_, strerror(errno));
  if (rename(temporary_.c_str(), target_.c_str()) != 0) fail(target_, strerror(errno));
  temporary_.clear();
}

}  // namespace emuboard
