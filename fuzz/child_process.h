// Runs a command as a child process in a setting of the caller's choosing
// (its directory, TMPDIR, a file size limit, another user), with its
// standard output and error caught apart and a time limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mkbootimage_campaign {

struct ChildSetting {
  std::string directory;  // where it runs
  std::string tmpdir;     // its TMPDIR
  // RLIMIT_FSIZE: writes past this many bytes fail with EFBIG (SIGXFSZ is
  // ignored, as a disk that fills up would not kill the writer either).
  std::optional<uint64_t> file_size_limit;
  // Runs it as this user and group (for a directory that root could write
  // to regardless of its permissions).
  std::optional<std::pair<uint32_t, uint32_t>> user;
  double time_limit_seconds = 60;
};

struct ChildResult {
  std::optional<int> exit_status;  // when it exited
  std::optional<int> signal;       // when a signal ended it
  bool timed_out = false;          // killed at the time limit
  std::string out, err;
  double seconds = 0;
};

// argv[0] is a path. Throws std::runtime_error when it cannot be started.
ChildResult run_child(const std::vector<std::string>& argv, const ChildSetting& setting);

}  // namespace mkbootimage_campaign
