/*
 * Keeps two variables in common between the signal handler and ordinary code: the first signal
 * that came and the pid of the tool now running. The handler writes the one, reads the other and
 * passes SIGTERM on to the tool. Ordinary code polls by throw_if_interrupted, and
 * end_if_interrupted belongs last, after the unwinding.
 */
#include "mkimage/interrupt.h"

#include <string>

namespace bootimage {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

static_assert(sizeof(sig_atomic_t) >= sizeof(pid_t), "a pid must fit where the handler reads it");

// Written by the handler, or read by it; nothing else is safe there.
volatile sig_atomic_t g_signal = 0;        // the first signal that came
volatile sig_atomic_t g_running_tool = 0;  // its pid, 0 when none runs

void on_signal(int signal) {
  // A later signal changes nothing here: SIGINT followed by SIGTERM still ends the process as
  // SIGINT.
  if (g_signal == 0) g_signal = signal;
  const pid_t tool = pid_t(g_running_tool);
  // The test matters, since kill with pid 0 would signal the whole process group, this program
  // included.
  if (tool > 0) kill(tool, SIGTERM);
}

sigset_t the_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kSignals) sigaddset(&set, s);
  return set;
}

std::string signal_name(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
  }
  return "signal " + std::to_string(signal);
}

}  // namespace

Interrupted::Interrupted(int signal)
    : std::runtime_error("stopped by " + signal_name(signal) + ": nothing was written, the outputs are as they were") {}

void catch_interrupts() {
  for (int s : kSignals) {
    struct sigaction old;
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(s, &action, nullptr);
  }
}

void throw_if_interrupted() {
  if (g_signal != 0) throw Interrupted(g_signal);
}

void end_if_interrupted() {
  const int signal = g_signal;
  if (signal == 0) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  // The default action must be back before raise, or on_signal would merely run again and the
  // process would go on.
  sigaction(signal, &action, nullptr);
  const sigset_t set = the_signals();
  // A blocked signal would stay pending after raise instead of ending the process.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
}

InterruptsHeld::InterruptsHeld() {
  const sigset_t set = the_signals();
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

InterruptsHeld::~InterruptsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void set_running_tool(pid_t pid) { g_running_tool = pid; }

}  // namespace bootimage
