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

// argv[0] is the program, found on PATH when it holds no slash.
ToolResult run_tool(const std::vector<std::string>& argv);

// Runs it and throws std::runtime_error, with its output, when it fails.
void run_tool_or_throw(const std::vector<std::string>& argv);

}  // namespace bootimage
