#include "fuzz/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace mkbootimage_campaign {
namespace {

// A file the child's output goes to, read back afterwards. Outside the
// child's directory, so it never counts as something the child left behind.
struct CaptureFile {
  std::string path;
  int fd;
  CaptureFile() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/mkbootimage-campaign-capture-XXXXXX";
    fd = mkstemp(&pattern[0]);
    if (fd < 0) throw std::runtime_error(std::string("cannot create a capture file: ") + strerror(errno));
    path = pattern;
  }
  ~CaptureFile() {
    close(fd);
    unlink(path.c_str());
  }
  std::string text() const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// In the child, between fork and exec: only plain system calls here.
[[noreturn]] void become_child(const std::vector<char*>& argv, const ChildSetting& s, int out, int err) {
  setpgid(0, 0);  // a group of its own, so a hung run goes with all it started
  dup2(out, STDOUT_FILENO);
  dup2(err, STDERR_FILENO);
  const int null = open("/dev/null", O_RDONLY);
  dup2(null, STDIN_FILENO);
  close(null);
  if (chdir(s.directory.c_str()) != 0) _exit(126);
  setenv("TMPDIR", s.tmpdir.c_str(), 1);
  if (s.file_size_limit) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{rlim_t(*s.file_size_limit), rlim_t(*s.file_size_limit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  }
  if (s.user) {
    if (setgroups(0, nullptr) != 0 || setgid(s.user->second) != 0 || setuid(s.user->first) != 0) _exit(126);
  }
  execv(argv[0], argv.data());
  _exit(127);
}

}  // namespace

ChildResult run_child(const std::vector<std::string>& argv, const ChildSetting& setting) {
  const CaptureFile out, err;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("cannot fork: ") + strerror(errno));
  if (pid == 0) become_child(args, setting, out.fd, err.fd);
  setpgid(pid, pid);  // as the child does itself, whichever comes first

  ChildResult result;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error(std::string("waitpid: ") + strerror(errno));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds > setting.time_limit_seconds && !result.timed_out) {
      result.timed_out = true;
      kill(-pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = out.text();
  result.err = err.text();
  return result;
}

}  // namespace mkbootimage_campaign
