#include "mkimage/prerequisites.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "mkimage/run_tool.h"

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

void check_tool(const std::string& what, const std::string& program, const std::string& advice) {
  if (!program_on_path(program).empty()) return;
  const std::string where = program.find('/') != std::string::npos ? "" : " on PATH";
  throw std::runtime_error(what + " " + program + " is not found" + where + " or cannot be run: " + advice);
}

// Debian packages the default cross toolchain; one of another prefix
// (LOADER_CROSS_PREFIX) comes from wherever its user got it.
std::string cross_tool_advice(const std::string& program) {
  const std::string name = program.substr(program.rfind('/') + 1);
  if (name.rfind("mipsel-linux-gnu-", 0) == 0) return "install Debian's binutils-mipsel-linux-gnu package";
  return "put the cross toolchain it belongs to on PATH, or configure the build with the LOADER_CROSS_PREFIX "
         "of one that is there";
}

}  // namespace

void check_loader_files(const LoaderFiles& loader) {
  check_loader_file("object file", loader.object);
  check_loader_file("link layout", loader.script);
  check_tool("the cross linker", loader.ld, cross_tool_advice(loader.ld));
  check_tool("the cross objcopy", loader.objcopy, cross_tool_advice(loader.objcopy));
}

void check_encoder(const std::string& encoder) {
  check_tool("the LZMA encoder", encoder, "install Debian's lzma-alone package");
}

}  // namespace bootimage
