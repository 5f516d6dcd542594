/*
 * Creates a uniquely named scratch directory under TMPDIR, or /tmp when that is unset or empty,
 * and deletes it with all its contents when the object goes away.
 */
#include "mkimage/temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace bootimage {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/kavrune-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable, terminated buffer.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data()))
    throw std::runtime_error("cannot create a scratch directory in " + pattern + ": " + strerror(errno));
  path_ = buf.data();
}

TempDir::~TempDir() {
  // Passing an error code keeps remove_all from throwing filesystem errors out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace bootimage
