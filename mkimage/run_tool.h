// Runs a host tool (the cross linker, objcopy, the LZMA encoder) without a
// shell, so that file names can never change what the command does.
#pragma once

#include <string>
#include <vector>

namespace bootimage {

struct ToolResult {
  int status = -1;      // the exit status, or -1 when it did not exit normally
  std::string output;   // what it wrote to standard output and standard error
};

// Where run_tool finds a program: itself when it names a path, otherwise
// the first runnable regular file of that name in PATH's directories (an
// empty entry is the current directory); empty when it is not runnable or
// not found.
std::string program_on_path(const std::string& program);

// argv[0] is the program, found on PATH when it holds no slash.
ToolResult run_tool(const std::vector<std::string>& argv);

// Runs it and throws std::runtime_error, with its output, when it fails.
void run_tool_or_throw(const std::vector<std::string>& argv);

}  // namespace bootimage
