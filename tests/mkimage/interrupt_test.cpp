// The command stopped by a signal while lzma_alone packs a kernel: it stops
// the encoder, removes its scratch directory, leaves the outputs as they
// were and ends by the signal (a shell reports 128 + its number). A signal
// ignored when it starts, as under nohup, stays ignored.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "hostlib/file_bytes.h"
#include "mkimage/temp_dir.h"
#include "testkernel/host/padding.h"
#include "tests/mkimage/test_files.h"

namespace {

using mkimage_test::files_in;
using testing::HasSubstr;

// Random filler does not pack: lzma_alone takes a second or two over it,
// long enough to be caught at work.
constexpr uint32_t kSlowKernelSize = 3 << 20;

// Checks `done` every few milliseconds, for at most a minute.
bool wait_for(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The scratch directory mkbootimage made in `base`, once the encoder has
// begun writing its stream there; empty until then.
std::string scratch_with_encoder_at_work(const std::string& base) {
  for (const auto& entry : std::filesystem::directory_iterator(base))
    if (std::filesystem::exists(entry.path() / "kernel.lzma")) return entry.path().string();
  return "";
}

// The processes whose command line names `text`.
std::vector<pid_t> processes_naming(const std::string& text) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::vector<uint8_t> cmdline;
    try {
      cmdline = file_bytes::read(entry.path() / "cmdline");
    } catch (const std::exception&) {
      continue;  // gone meanwhile
    }
    if (std::string(cmdline.begin(), cmdline.end()).find(text) != std::string::npos) found.push_back(std::stoi(name));
  }
  return found;
}

std::string text_of(const std::string& path) {
  const std::vector<uint8_t> bytes = file_bytes::read(path);
  return std::string(bytes.begin(), bytes.end());
}

// Starts mkbootimage with TMPDIR set and its output into `log`; with
// `ignore`, that signal is ignored from the start.
pid_t start_mkbootimage(const std::vector<std::string>& args, const std::string& tmpdir, const std::string& log,
                        int ignore) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setenv("TMPDIR", tmpdir.c_str(), 1);
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, STDOUT_FILENO);
  dup2(fd, STDERR_FILENO);
  if (ignore != 0) signal(ignore, SIG_IGN);
  std::vector<char*> argv = {const_cast<char*>(MKBOOTIMAGE)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

struct SignalCase {
  const char* name;
  int signal;
  bool ignored_at_start;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name << (c.ignored_at_start ? " ignored at start" : ""); }

class MkbootimageStopped : public testing::TestWithParam<SignalCase> {};

TEST_P(MkbootimageStopped, WhilePackingLeavesNothingBehind) {
  const SignalCase& c = GetParam();
  bootimage::TempDir dir, tmpdir, logs;
  const std::vector<uint8_t> kernel = testkernel::pad_test_kernel(
      file_bytes::read(BOARD_BUILD_DIR "/testkernel.bin"), kSlowKernelSize, {testkernel::FillKind::Random});
  file_bytes::write(dir.file("kernel.bin"), kernel);
  const std::vector<uint8_t> old_elf(1000, 0x5A);  // an output from before; boot.bin is absent
  file_bytes::write(dir.file("boot.elf"), old_elf);

  const pid_t pid = start_mkbootimage({dir.file("kernel.bin"), "-o", dir.file("boot.elf"), "--raw", dir.file("boot.bin")},
                                      tmpdir.path(), logs.file("log"), c.ignored_at_start ? c.signal : 0);
  ASSERT_GT(pid, 0);
  std::string scratch;
  int status = 0;
  const bool encoder_seen = wait_for([&] {
    scratch = scratch_with_encoder_at_work(tmpdir.path());
    return !scratch.empty() || waitpid(pid, &status, WNOHANG) == pid;
  });
  ASSERT_TRUE(encoder_seen && !scratch.empty()) << "mkbootimage never got to packing";
  const std::vector<pid_t> encoder = processes_naming(scratch);
  ASSERT_EQ(encoder.size(), 1u) << "no lzma_alone at work in " << scratch;
  ASSERT_NE(encoder[0], pid);

  ASSERT_EQ(kill(pid, c.signal), 0);
  ASSERT_TRUE(wait_for([&] { return waitpid(pid, &status, WNOHANG) == pid; })) << "mkbootimage did not end";
  const std::string log = text_of(logs.file("log"));

  EXPECT_EQ(files_in(tmpdir.path()), std::set<std::string>{}) << "scratch left behind";
  EXPECT_EQ(processes_naming(scratch), std::vector<pid_t>{}) << "lzma_alone left running";
  if (c.ignored_at_start) {
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"kernel.bin", "boot.elf", "boot.bin"}));
    EXPECT_NE(file_bytes::read(dir.file("boot.elf")), old_elf);
    return;
  }
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status << "\n" << log;
  EXPECT_EQ(WTERMSIG(status), c.signal);
  EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"kernel.bin", "boot.elf"}));
  EXPECT_EQ(file_bytes::read(dir.file("boot.elf")), old_elf);
  EXPECT_THAT(log, HasSubstr(std::string("mkbootimage: stopped by ") + c.name +
                             ": nothing was written, the outputs are as they were\n"));
}

INSTANTIATE_TEST_SUITE_P(Signals, MkbootimageStopped,
                         testing::Values(SignalCase{"SIGINT", SIGINT, false}, SignalCase{"SIGTERM", SIGTERM, false},
                                         SignalCase{"SIGHUP", SIGHUP, false},
                                         SignalCase{"SIGHUP", SIGHUP, true}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name) + (info.param.ignored_at_start ? "IgnoredAtStart" : "");
                         });

}  // namespace
