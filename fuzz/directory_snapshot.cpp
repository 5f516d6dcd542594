/*
 * Records a directory tree as a sorted map from relative path to type and contents, then compares
 * two such records. A caller takes one snapshot before a run and one after it and passes both to
 * differences(), which returns no lines when nothing unexpected changed.
 */
#include "fuzz/directory_snapshot.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace mkbootimage_campaign {

namespace fs = std::filesystem;

Snapshot snapshot(const std::string& directory) {
  Snapshot s;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(directory)) {
    Entry entry{'?', {}};
    // Tested first because is_regular_file() and is_directory() follow links: a link to a file
    // would otherwise be recorded as that file, with its bytes.
    if (e.is_symlink()) entry.type = '?';
    else if (e.is_regular_file()) entry.type = 'f';
    else if (e.is_directory()) entry.type = 'd';
    else if (e.is_fifo()) entry.type = 'p';
    if (entry.type == 'f') {
      std::ifstream in(e.path(), std::ios::binary);
      entry.bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    s[fs::relative(e.path(), directory).string()] = entry;
  }
  return s;
}

std::vector<std::string> differences(const Snapshot& before, const Snapshot& after,
                                     const std::vector<std::string>& expected_changes) {
  const auto expected = [&](const std::string& path) {
    return std::find(expected_changes.begin(), expected_changes.end(), path) != expected_changes.end();
  };
  std::vector<std::string> found;
  for (const auto& [path, entry] : after) {
    if (expected(path)) continue;
    const auto old = before.find(path);
    if (old == before.end()) found.push_back("added " + path + " (" + std::to_string(entry.bytes.size()) + " bytes)");
    else if (old->second != entry) found.push_back("changed " + path);
  }
  // The loop above walks only the later snapshot, so vanished paths need this second pass.
  for (const auto& [path, entry] : before)
    if (!expected(path) && after.count(path) == 0) found.push_back("removed " + path);
  return found;
}

}  // namespace mkbootimage_campaign
