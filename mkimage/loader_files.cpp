#include "mkimage/loader_files.h"

#include <filesystem>
#include <stdexcept>

namespace bootimage {

#ifdef LOADER_BUILD_DIR

// A program of the build tree: the board build's output directory, as
// configured. It holds when the tree stays where it was built.
static std::string loader_dir() { return LOADER_BUILD_DIR; }

std::string loader_files_advice() {
  return "this mkbootimage belongs to the build tree whose board build is " LOADER_BUILD_DIR
         " and takes the loader from there: when that tree has moved or gone, build again "
         "(scripts/build), or install the tool (cmake --install BUILD --prefix DIR) and run "
         "DIR/bin/mkbootimage, which works from anywhere";
}

#else

// The installed command: lib/kavrune/ beside the directory the executable
// itself is in, so the installed tree can be moved as a whole. The kernel
// says where the executable is, links resolved.
static std::string program_dir() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    throw std::runtime_error("cannot find the loader's files: cannot tell where this program is (/proc/self/exe: " +
                             error.message() + ")");
  return exe.parent_path().string();
}

static std::string loader_dir() {
  return (std::filesystem::path(program_dir()).parent_path() / "lib" / "kavrune").string();
}

std::string loader_files_advice() {
  return "an installed mkbootimage takes the loader from lib/kavrune/ beside its own bin/ directory (" +
         program_dir() + "); install it again (cmake --install BUILD --prefix DIR), and move an installed "
         "tree only as a whole";
}

#endif

LoaderFiles LoaderFiles::located() {
  const std::string dir = loader_dir();
  LoaderFiles files;
  files.object = dir + "/loader.o";
  files.script = dir + "/loader.ld";
  files.ld = LOADER_CROSS_PREFIX "ld";
  files.objcopy = LOADER_CROSS_PREFIX "objcopy";
  return files;
}

}  // namespace bootimage
