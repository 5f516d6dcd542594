// Stopping cleanly on SIGINT, SIGTERM and SIGHUP. The handler only records
// the signal and stops the running outside tool (lzma_alone, ld, objcopy);
// the command then notices, unwinds so that its scratch directory and any
// temporary output file are removed, and ends as that signal would end it,
// which a shell reports as status 128 + the signal's number.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <stdexcept>

namespace bootimage {

// Thrown once one of the signals has come; says which, and that nothing
// was written.
class Interrupted : public std::runtime_error {
 public:
  explicit Interrupted(int signal);
};

// Installs the handlers. A signal ignored when the command started (as
// under nohup) stays ignored. Without this call the signals keep their
// default action and nothing below has any effect.
void catch_interrupts();

// Throws Interrupted when a signal has come.
void throw_if_interrupted();

// Ends the process by the signal that came, with its default action, once
// everything has been cleaned up. Returns when none came.
void end_if_interrupted();

// Holds the three signals back while alive, so that starting a tool and
// recording it (or forgetting it) happen as one step for the handler.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

  // The signal mask from before, for the started tool to run with.
  const sigset_t& previous_mask() const { return previous_; }

 private:
  sigset_t previous_;
};

// The outside tool to stop on a signal, 0 for none. Call only while the
// signals are held back.
void set_running_tool(pid_t pid);

}  // namespace bootimage
