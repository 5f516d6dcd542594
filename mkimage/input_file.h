// Reading the command's input: the whole file, or an error that names it
// and says what is wrong.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bootimage {

// Throws std::runtime_error for a file that is missing, unreadable, not a
// regular file (a directory, say) or empty.
std::vector<uint8_t> read_input_file(const std::string& path);

}  // namespace bootimage
