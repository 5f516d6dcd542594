#include "mkimage/prerequisites.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace bootimage {
namespace {

void check_loader_file(const std::string& what, const std::string& path) {
  struct stat info;
  std::string problem;
  if (stat(path.c_str(), &info) != 0) problem = strerror(errno);
  else if (!S_ISREG(info.st_mode)) problem = "it is not a regular file";
  else if (access(path.c_str(), R_OK) != 0) problem = strerror(errno);
  if (!problem.empty())
    throw std::runtime_error("the loader's " + what + " " + path + " cannot be read (" + problem + "); " +
                             loader_files_advice());
}

bool runnable(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Where a program runs from: itself when it names a path, otherwise the
// first runnable file of that name on PATH, as run_tool finds it.
std::string found(const std::string& program) {
  if (program.find('/') != std::string::npos) return runnable(program) ? program : "";
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/bin:/usr/bin";  // the search path posix_spawnp takes without one
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end == start ? "." : dirs.substr(start, end - start);
    if (runnable(dir + "/" + program)) return dir + "/" + program;
    start = end + 1;
  }
  return "";
}

void check_tool(const std::string& what, const std::string& program, const std::string& package) {
  if (!found(program).empty()) return;
  const std::string where = program.find('/') != std::string::npos ? "" : " on PATH";
  throw std::runtime_error(what + " " + program + " is not found" + where + " or cannot be run: install " +
                           "Debian's " + package + " package");
}

}  // namespace

void check_loader_files(const LoaderFiles& loader) {
  check_loader_file("object file", loader.object);
  check_loader_file("link layout", loader.script);
  check_tool("the cross linker", loader.ld, "binutils-mipsel-linux-gnu");
  check_tool("the cross objcopy", loader.objcopy, "binutils-mipsel-linux-gnu");
}

void check_encoder(const std::string& encoder) { check_tool("the LZMA encoder", encoder, "lzma-alone"); }

}  // namespace bootimage
