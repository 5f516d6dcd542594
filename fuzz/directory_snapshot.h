// What a directory holds, to compare before and after a run: every path
// below it (hidden ones too) with its type and, for files, its bytes.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace mkbootimage_campaign {

struct Entry {
  char type;  // 'f' file, 'd' directory, 'p' fifo, '?' anything else
  std::vector<uint8_t> bytes;  // files only
  bool operator==(const Entry& o) const { return type == o.type && bytes == o.bytes; }
  bool operator!=(const Entry& o) const { return !(*this == o); }
};

using Snapshot = std::map<std::string, Entry>;  // by path relative to the directory

Snapshot snapshot(const std::string& directory);

// The differences, one line each ("added x", "changed y", "removed z"),
// leaving out the paths in `expected_changes`.
std::vector<std::string> differences(const Snapshot& before, const Snapshot& after,
                                     const std::vector<std::string>& expected_changes = {});

}  // namespace mkbootimage_campaign
