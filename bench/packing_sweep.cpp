// Packs one raw kernel with each of a list of encoder settings and boots
// each result on the emulated board, to choose the image tool's defaults.
// For every setting it prints the stream's size, the encoder's wall time,
// CPU time and peak memory on the host, the instructions from the loader's
// entry to the kernel's first instruction (the kernel checked byte for
// byte), and with --cache-model the misses per level and the estimated
// cycles (see cache_cost.h).
//
// Each setting runs in a child process of its own, up to --jobs at once:
// the encoder is the only program that child starts before its resource
// usage is read, so RUSAGE_CHILDREN there is the encoder's alone.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/cache_cost.h"
#include "bench/loader_boot.h"
#include "mkimage/input_file.h"
#include "mkimage/kernel_packer.h"

namespace {

constexpr unsigned kMaxJobs = 8;

const char kUsage[] =
    "usage: packing_sweep [--cache-model] [--jobs N] KERNEL [LC,LP,PB,DICT_BITS ...]\n"
    "Packs the raw kernel image KERNEL with each setting (default: lc 0..4, lp 0 and 2,\n"
    "pb 0 and 2 with a 2^21 dictionary, and lc 1 lp 2 pb 2 with 2^22..2^25), boots\n"
    "each on the emulated board and prints a table of the figures.\n"
    "  --cache-model  also model the data caches: misses per level, estimated cycles\n"
    "  --jobs N       settings run at once, 1..8 (default 4)\n";

// parse_setting holds these to lc 0..8, lp and pb 0..4 and dict_bits 12..30; the settings from
// default_settings lie within the same ranges.
struct Setting {
  unsigned lc, lp, pb, dict_bits;
};

// What a child sends back through its pipe.
struct Figures {
  // The struct crosses the pipe as raw bytes, so it must hold no pointers and no members that own
  // memory; error is a fixed array for that reason. ok stays false until measure has finished its
  // last step.
  bool ok = false;
  char error[512] = {};
  uint64_t stream_size = 0;
  double encoder_wall = 0, encoder_cpu = 0;  // seconds
  long encoder_peak_kb = 0;
  uint64_t instructions = 0;
  emuboard::CacheCounts cache;
};

// Ends the process with status 2, while a failed run makes main return 1. Callers rely on it not
// returning.
[[noreturn]] void usage_error(const std::string& what) {
  std::fprintf(stderr, "packing_sweep: %s\n%s", what.c_str(), kUsage);
  std::exit(2);
}

Setting parse_setting(const std::string& text) {
  Setting s{};
  char tail = 0;
  // The final %c catches leftover text: 1,2,2,21 converts four items and passes, 1,2,2,21x
  // converts five and is refused, and so is 1,2,2 with three.
  if (std::sscanf(text.c_str(), "%u,%u,%u,%u%c", &s.lc, &s.lp, &s.pb, &s.dict_bits, &tail) != 4)
    usage_error("the setting '" + text + "' is not of the form LC,LP,PB,DICT_BITS (for instance 1,2,2,21)");
  if (s.lc > 8 || s.lp > 4 || s.pb > 4 || s.dict_bits < 12 || s.dict_bits > 30)
    usage_error("the setting '" + text + "' is out of range: lc 0..8, lp 0..4, pb 0..4, dictionary bits 12..30");
  return s;
}

std::vector<Setting> default_settings() {
  std::vector<Setting> settings;
  // Gives 5 x 2 x 2 = 20 settings with a 2^21 dictionary; the loop after it adds 4 with larger
  // ones, 24 in all. The usage text describes the same set and has to follow a change here.
  for (unsigned lc = 0; lc <= 4; lc++)
    for (unsigned lp : {0u, 2u})
      for (unsigned pb : {0u, 2u}) settings.push_back({lc, lp, pb, 21});
  for (unsigned d = 22; d <= 25; d++) settings.push_back({1, 2, 2, d});
  return settings;
}

double seconds_of(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

Figures measure(const std::vector<uint8_t>& kernel, const Setting& s, bool cache_model) {
  Figures f;
  bootimage::PackOptions options;
  options.lc = s.lc;
  options.lp = s.lp;
  options.pb = s.pb;
  options.dict_bits = s.dict_bits;
  std::ostringstream progress;

  // The clock runs over the whole of pack_kernel, so the wall time includes what the packer does
  // around the encoder, while the CPU time below is that of child processes only.
  const auto started = std::chrono::steady_clock::now();
  const std::vector<uint8_t> stream = bootimage::pack_kernel(kernel, options, progress);
  f.encoder_wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  rusage usage{};
  // Has to come after pack_kernel, since RUSAGE_CHILDREN covers only children that have ended and
  // been waited for.
  getrusage(RUSAGE_CHILDREN, &usage);
  f.encoder_cpu = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  // Linux gives ru_maxrss in kilobytes; print_table divides it by 1024 to show megabytes.
  f.encoder_peak_kb = usage.ru_maxrss;
  f.stream_size = stream.size();

  std::function<void(emuboard::Board&)> prepare;
  if (cache_model) prepare = [](emuboard::Board& board) { board.enable_cache_model(); };
  const bench::LoaderFigures boot = bench::boot_stream(kernel, stream, prepare);
  f.instructions = boot.instructions;
  // The table has one row per setting, so the split by stage is dropped here. Without the model
  // there are no stages to add and the counts stay as they were.
  for (const auto& [stage, counts] : boot.cache_stages) f.cache += counts;
  // Set last: an exception from the packer or the boot skips it, so ok also means that the
  // unpacked kernel matched.
  f.ok = true;
  return f;
}

// Runs in the child: measures and writes the figures to `fd`.
[[noreturn]] void child(int fd, const std::vector<uint8_t>& kernel, const Setting& s, bool cache_model) {
  Figures f;
  try {
    f = measure(kernel, s, cache_model);
  } catch (const std::exception& e) {
    f.ok = false;
    std::snprintf(f.error, sizeof f.error, "%s", e.what());
  }
  // The parent reads only after this process has ended, so the record has to fit in the pipe's
  // buffer; a larger one would block here and neither side would go on.
  const bool written = write(fd, &f, sizeof f) == ssize_t(sizeof f);
  // _exit skips the exit handlers and the stdio buffers inherited from the parent, which exit
  // would run and flush a second time.
  _exit(written ? 0 : 1);
}

std::string name_of(const Setting& s) {
  return "lc" + std::to_string(s.lc) + " lp" + std::to_string(s.lp) + " pb" + std::to_string(s.pb) + " d" +
         std::to_string(s.dict_bits);
}

// Runs every setting, `jobs` at once; the figures in the settings' order.
std::vector<Figures> run_all(const std::vector<uint8_t>& kernel, const std::vector<Setting>& settings,
                             unsigned jobs, bool cache_model) {
  std::vector<Figures> results(settings.size());
  std::map<pid_t, std::pair<size_t, int>> running;  // pid -> (setting, read end of its pipe)
  size_t next = 0;
  while (next < settings.size() || !running.empty()) {
    // Fills up to `jobs` children, then waits below for one to end. With 24 settings and 4 jobs,
    // four start at once and each that ends makes room for the next.
    while (next < settings.size() && running.size() < jobs) {
      int fds[2];
      if (pipe(fds) != 0) throw std::runtime_error(std::string("cannot create a pipe: ") + std::strerror(errno));
      const pid_t pid = fork();
      if (pid < 0) throw std::runtime_error(std::string("cannot fork: ") + std::strerror(errno));
      if (pid == 0) {
        close(fds[0]);
        // Does not return, so the forked copy never goes on with the parent's loop. The kernel and
        // the setting reach it through the memory fork copies.
        child(fds[1], kernel, settings[next], cache_model);
      }
      // With the parent's write end closed, a child that dies before writing gives the read below
      // an end of file instead of an endless wait.
      close(fds[1]);
      running[pid] = {next++, fds[0]};
    }
    int status;
    // Takes whichever child ends first, so the results are stored by the index kept in `running`,
    // not in the order of arrival.
    const pid_t pid = wait(&status);
    if (pid < 0) throw std::runtime_error(std::string("wait failed: ") + std::strerror(errno));
    const auto it = running.find(pid);
    if (it == running.end()) continue;
    // Copies the pair rather than referring to it, because the erase on the next line destroys the
    // entry.
    const auto [index, fd] = it->second;
    running.erase(it);
    Figures& f = results[index];
    if (read(fd, &f, sizeof f) != ssize_t(sizeof f)) {
      // A short read may have left part of a record in f, so it is reset before the message goes
      // in; ok is then false.
      f = Figures{};
      std::snprintf(f.error, sizeof f.error, "the run ended without figures (status %d)", status);
    }
    close(fd);
    std::fprintf(stderr, "packing_sweep: %s %s\n", name_of(settings[index]).c_str(), f.ok ? "done" : f.error);
  }
  return results;
}

void print_table(const std::vector<Setting>& settings, const std::vector<Figures>& results, size_t kernel_size,
                 bool cache_model) {
  std::printf("kernel %zu bytes\n", kernel_size);
  std::printf("%-15s %10s %6s %9s %9s %8s %14s", "setting", "stream", "ratio", "enc. wall", "enc. CPU",
              "enc. MB", "instructions");
  if (cache_model) std::printf(" %11s %11s %14s", "L1 misses", "L2 misses", "est. cycles");
  std::printf("\n");
  for (size_t i = 0; i < settings.size(); i++) {
    const Figures& f = results[i];
    std::printf("%-15s ", name_of(settings[i]).c_str());
    // A failed setting keeps its row, with the reason in place of the figures, and the others
    // print as usual.
    if (!f.ok) {
      std::printf("failed: %s\n", f.error);
      continue;
    }
    std::printf("%10llu %5.2f%% %8.1fs %8.1fs %8.0f %14llu", (unsigned long long)f.stream_size,
                100.0 * double(f.stream_size) / double(kernel_size), f.encoder_wall, f.encoder_cpu,
                double(f.encoder_peak_kb) / 1024.0, (unsigned long long)f.instructions);
    if (cache_model)
      std::printf(" %11llu %11llu %14llu", (unsigned long long)f.cache.l1_misses,
                  (unsigned long long)f.cache.l2_misses,
                  (unsigned long long)bench::estimated_cycles(f.instructions, f.cache));
    std::printf("\n");
  }
  if (cache_model) {
    const bench::CachePenalties p;
    std::printf("estimated cycles: instructions + %u per L1 miss + %u more per L2 miss (assumed)\n", p.l2_hit,
                p.dram);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool cache_model = false;
  unsigned jobs = 4;
  std::string kernel_path;
  std::vector<Setting> settings;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::printf("%s", kUsage);
      return 0;
    } else if (arg == "--cache-model") {
      cache_model = true;
    } else if (arg == "--jobs") {
      if (i + 1 >= argc) usage_error("--jobs needs a number");
      const std::string value = argv[++i];
      // The checks run from left to right: only one or two digits ever reach std::stoul, which
      // would otherwise throw here, outside the try block below. 08 passes as 8.
      if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 2 ||
          std::stoul(value) < 1 || std::stoul(value) > kMaxJobs)
        usage_error("--jobs takes a number from 1 to " + std::to_string(kMaxJobs) + ", not '" + value + "'");
      jobs = unsigned(std::stoul(value));
    } else if (arg.rfind("--", 0) == 0) {
      usage_error("unknown option " + arg);
    } else if (kernel_path.empty()) {
      // The first argument that is no option names the kernel, and each later one is a setting;
      // options may stand between them.
      kernel_path = arg;
    } else {
      settings.push_back(parse_setting(arg));
    }
  }
  if (kernel_path.empty()) usage_error("name the raw kernel image to pack");
  if (settings.empty()) settings = default_settings();

  try {
    const std::vector<uint8_t> kernel = bootimage::read_input_file(kernel_path);
    const std::vector<Figures> results = run_all(kernel, settings, jobs, cache_model);
    print_table(settings, results, kernel.size(), cache_model);
    // The table is out by now, so one failed setting changes the exit status without costing the
    // figures of the others.
    for (const Figures& f : results)
      if (!f.ok) return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "packing_sweep: %s\n", e.what());
    return 1;
  }
  return 0;
}
