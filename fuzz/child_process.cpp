#include "fuzz/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace mkbootimage_campaign {
namespace {

// Both ends of a pipe, closed when it goes. The child's output goes through
// pipes, not files, so that a file size limit set for it never cuts it short.
struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() {
    if (pipe2(fd, O_CLOEXEC) != 0) throw std::runtime_error(std::string("cannot make a pipe: ") + strerror(errno));
  }
  ~Pipe() { close_both(); }
  void close_both() {
    for (int& f : fd)
      if (f >= 0) close(f), f = -1;
  }
  int& read_end() { return fd[0]; }
  int& write_end() { return fd[1]; }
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

// Reads what is there; closes the end at end of file.
void drain(int& fd, std::string& into) {
  char buf[4096];
  const ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) into.append(buf, size_t(n));
  else if (n == 0 || errno != EINTR) close(fd), fd = -1;
}

}  // namespace

ChildResult run_child(const std::vector<std::string>& argv, const ChildSetting& setting) {
  Pipe out, err;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("cannot fork: ") + strerror(errno));
  if (pid == 0) become_child(args, setting, out.write_end(), err.write_end());
  setpgid(pid, pid);  // as the child does itself, whichever comes first
  close(out.write_end()), out.write_end() = -1;
  close(err.write_end()), err.write_end() = -1;

  // Read both until the child and everything it started have closed them,
  // or the time is up.
  ChildResult result;
  while (out.read_end() >= 0 || err.read_end() >= 0) {
    pollfd fds[2] = {{out.read_end(), POLLIN, 0}, {err.read_end(), POLLIN, 0}};
    const int ready = poll(fds, 2, 100);
    if (ready < 0 && errno != EINTR) throw std::runtime_error(std::string("poll: ") + strerror(errno));
    if (fds[0].revents) drain(out.read_end(), result.out);
    if (fds[1].revents) drain(err.read_end(), result.err);
    if (!result.timed_out && elapsed() > setting.time_limit_seconds) {
      result.timed_out = true;
      kill(-pid, SIGKILL);
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.seconds = elapsed();
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace mkbootimage_campaign
