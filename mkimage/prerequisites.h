// What the command needs besides its input, checked before the long
// packing: the loader's files from the board-side build and the outside
// tools (the cross linker and objcopy, the LZMA encoder).
#pragma once

#include <string>

#include "mkimage/loader_files.h"

namespace bootimage {

// Throws std::runtime_error naming what is missing and what to do: the
// loader's object file or link layout missing or unreadable (with where
// this program takes them from), the linker or objcopy not found or not
// runnable.
void check_loader_files(const LoaderFiles& loader);

// The same for the LZMA encoder, needed only to pack a raw kernel.
void check_encoder(const std::string& encoder);

}  // namespace bootimage
