#include "mkimage/run_tool.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "mkimage/interrupt.h"

extern char** environ;

namespace bootimage {
namespace {

bool runnable(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string program_on_path(const std::string& program) {
  if (program.find('/') != std::string::npos) return runnable(program) ? program : "";
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/bin:/usr/bin";  // the search path posix_spawnp takes without one
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end == start ? "." : dirs.substr(start, end - start);
    if (runnable(dir + "/" + program)) return dir + "/" + program;
    start = end + 1;
  }
  return "";
}

ToolResult run_tool(const std::vector<std::string>& argv) {
  throw_if_interrupted();
  // A program named without a slash is looked for here, as the checks
  // before packing look for it, and started by its path.
  std::string program = argv[0];
  if (program.find('/') == std::string::npos) {
    program = program_on_path(program);
    if (program.empty())
      throw std::runtime_error("cannot run " + argv[0] + ": it is not on PATH; install it, or add the directory "
                               "that holds it to PATH");
  }
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error(std::string("cannot create a pipe: ") + strerror(errno));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // Once started, the tool is recorded for the signal handler, which stops
  // it; the signals are held back meanwhile, so none can come between the
  // start and the record. The tool itself runs with the mask from before.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  pid_t pid;
  int err;
  {
    InterruptsHeld held;
    posix_spawnattr_setsigmask(&attributes, &held.previous_mask());
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    err = posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(), environ);
    if (err == 0) set_running_tool(pid);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (err != 0) {
    close(pipe_fds[0]);
    throw std::runtime_error("cannot run " + argv[0] + ": " + strerror(err));
  }

  ToolResult result;
  char buf[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    result.output.append(buf, size_t(n));
  }
  close(pipe_fds[0]);

  // Waiting for the end without collecting it keeps the pid from being
  // reused while the handler may still signal it; then it is forgotten.
  siginfo_t ended;
  while (waitid(P_PID, id_t(pid), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  {
    InterruptsHeld held;
    set_running_tool(0);
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  throw_if_interrupted();
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return result;
}

void run_tool_or_throw(const std::vector<std::string>& argv) {
  const ToolResult r = run_tool(argv);
  if (r.status != 0) throw std::runtime_error(argv[0] + " failed:\n" + r.output);
}

}  // namespace bootimage
