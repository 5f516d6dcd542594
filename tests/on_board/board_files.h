// Where the board-side build leaves its outputs for the tests.
#pragma once

#include <string>

inline std::string board_file(const std::string& name) { return std::string(BOARD_BUILD_DIR) + "/" + name; }
