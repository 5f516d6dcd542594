// Writing the command's outputs so that none is ever left half-written:
// each goes to a temporary file beside its target (the same directory, so
// the same file system) and is renamed into place only when all are written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bootimage {

struct OutputFile {
  std::string path;
  std::vector<uint8_t> bytes;
};

// Throws std::runtime_error, naming the file, when it plainly cannot be
// written there: no file name, a directory or another file that is not a
// regular one in its place, a directory that is missing or not writable,
// or one where the temporary file for the writing cannot be created (it
// is created and removed again). For checking before the work starts.
void check_output_place(const std::string& path);

// Throws std::runtime_error, naming the file, when one cannot be written;
// then no temporary file remains, and no target has been replaced unless
// renaming an earlier one had already succeeded.
void write_outputs(const std::vector<OutputFile>& outputs);

}  // namespace bootimage
