/*
 * Starts a program with its standard output and standard error joined in one pipe, collects
 * everything it prints, then waits for its exit status. run_tool reports a failing program through
 * the status and throws only when it cannot be started; run_tool_or_throw turns any status but 0
 * into an exception.
 */
#include "mkimage/run_tool.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace bootimage {

ToolResult run_tool(const std::vector<std::string>& argv) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error(std::string("cannot create a pipe: ") + strerror(errno));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  // Once duplicated onto both outputs, the original descriptor is no longer needed in the child.
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid;
  const int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed, or the read loop below would never see the end of the
  // output.
  close(pipe_fds[1]);
  if (err != 0) {
    close(pipe_fds[0]);
    throw std::runtime_error("cannot run " + argv[0] + ": " + strerror(err));
  }

  ToolResult result;
  char buf[4096];
  // The pipe is drained before waiting: a tool that fills it would block, and waitpid would then
  // never return.
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    result.output.append(buf, size_t(n));
  }
  close(pipe_fds[0]);

  int wstatus;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return result;
}

void run_tool_or_throw(const std::vector<std::string>& argv) {
  const ToolResult r = run_tool(argv);
  if (r.status != 0) throw std::runtime_error(argv[0] + " failed:\n" + r.output);
}

}  // namespace bootimage
