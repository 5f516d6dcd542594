// The loader as the board-side build leaves it, and the cross tools that
// link it with a payload stream.
#pragma once

#include <string>

namespace bootimage {

struct LoaderFiles {
  std::string object;   // loader.o: the loader's code and strings, relocatable
  std::string script;   // loader.ld: the link layout
  std::string ld;       // the cross linker, found on PATH when it holds no slash
  std::string objcopy;  // the cross objcopy, likewise

  // The files this program uses. An installed mkbootimage keeps them in
  // lib/kavrune/ beside its own bin/ directory; a program of the build
  // tree takes them from that tree's board build. The tools are the cross
  // prefix chosen when configuring (LOADER_CROSS_PREFIX) and their names.
  // Whether the files are there is for check_loader_files to say.
  static LoaderFiles located();
};

// Where this program takes the loader's files from, and what to do when
// they are missing there: for the message that says so.
std::string loader_files_advice();

}  // namespace bootimage
