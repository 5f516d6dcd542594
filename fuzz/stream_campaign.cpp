// stream_campaign: boots many damaged payload streams, each linked into a
// real boot image and run on the emulated board, and checks every boot (see
// boot_check.h). Each case is drawn from the seed and its number alone, so
// any case can be run again by itself. The first cases cut the shortest
// streams at every depth; the rest are drawn at random.
//
//   stream_campaign [--seed S] [--count N] [--seconds T] [--jobs J]   a campaign
//   stream_campaign [--seed S] --case I [--save FILE]                 one case again
//
// Prints the count of streams tried and of each outcome; exits 1 when any
// boot broke a rule, 2 on a bad command line.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "fuzz/base_streams.h"
#include "fuzz/boot_check.h"
#include "fuzz/stream_damage.h"
#include "fuzz/campaign_options.h"
#include "fuzz/case_random.h"

namespace stream_campaign {
namespace {

struct Options : campaign::CommonOptions {
  unsigned jobs = 1;  // boards running at once
  std::string save;   // with --case: where to write the damaged stream
};

const char* const kUsage =
    "usage: stream_campaign [--seed S] [--count N] [--seconds T] [--jobs J]\n"
    "       stream_campaign [--seed S] --case I [--save FILE]\n"
    "Without --count or --seconds, 100 cases.\n";

std::optional<Options> parse(int argc, char** argv) {
  Options o;
  const bool read = o.read(argc, argv, [&o](const std::string& option, const std::string& value) {
    if (option == "--jobs") o.jobs = unsigned(std::stoul(value));
    else if (option == "--save") o.save = value;
    else return false;
    return true;
  });
  if (!read) return std::nullopt;
  if (o.jobs == 0 || (!o.save.empty() && !o.single_case)) return std::nullopt;
  o.finish();
  return o;
}

struct Case {
  DamagedStream damaged;
  std::array<uint32_t, 4> boot_args;
};

// What the cases are drawn from.
struct Sources {
  std::vector<BaseStream> bases;
  std::vector<DamagedStream> sweep;  // the first cases
};

Case draw_case(const Sources& sources, uint64_t seed, uint64_t index) {
  std::mt19937_64 rng = campaign::case_rng(seed, index);
  Case c{index < sources.sweep.size() ? sources.sweep[index] : damage_stream(sources.bases, rng), {}};
  for (uint32_t& a : c.boot_args) a = uint32_t(rng());
  return c;
}

// A check that throws (the board refusing an access, say) is a violation too.
BootReport checked_boot(const Case& c) {
  try {
    return check_boot(c.damaged.stream, c.boot_args);
  } catch (const std::exception& e) {
    BootReport report;
    report.violations.push_back(std::string("the check stopped: ") + e.what());
    return report;
  }
}

void print_violations(const Options& o, uint64_t index, const Case& c, const BootReport& report) {
  std::cout << "VIOLATION in case " << index << " (" << to_string(c.damaged.damage) << "; " << c.damaged.description
            << "), ended in " << to_string(report.outcome) << ":\n";
  for (const std::string& v : report.violations) std::cout << "  - " << v << "\n";
  std::cout << "  reproduce: stream_campaign --seed " << o.seed << " --case " << index << " --save case.lzma\n";
}

int run_one(const Options& o, const Sources& sources) {
  const Case c = draw_case(sources, o.seed, *o.single_case);
  std::cout << "case " << *o.single_case << " of seed " << o.seed << ": " << to_string(c.damaged.damage) << "; "
            << c.damaged.description << " (" << c.damaged.stream.size() << " bytes)\n";
  if (!o.save.empty()) {
    std::ofstream out(o.save, std::ios::binary);
    out.write(reinterpret_cast<const char*>(c.damaged.stream.data()), std::streamsize(c.damaged.stream.size()));
    if (!out) {
      std::cerr << "stream_campaign: cannot write " << o.save << "\n";
      return 2;
    }
    std::cout << "stream written to " << o.save << "\n";
  }
  const BootReport report = checked_boot(c);
  std::cout << "ended in " << to_string(report.outcome) << " after " << report.instructions << " instructions\n";
  if (report.violations.empty()) return 0;
  print_violations(o, *o.single_case, c, report);
  return 1;
}

// What a campaign has seen so far.
struct Tally {
  uint64_t tried = 0, failed = 0, instructions = 0;
  uint64_t by_outcome[kOutcomeCount] = {};
  std::map<Damage, std::map<Outcome, uint64_t>> by_damage;

  void add(const Case& c, const BootReport& report) {
    tried++;
    if (!report.violations.empty()) failed++;
    instructions += report.instructions;
    by_outcome[int(report.outcome)]++;
    by_damage[c.damaged.damage][report.outcome]++;
  }
  void print(uint64_t seed, double seconds) const {
    std::cout << "seed " << seed << ": " << tried << " streams tried in " << seconds << " s ("
              << (seconds > 0 ? tried / seconds : 0) << " a second, " << instructions / 1e6
              << " million instructions emulated)\n";
    for (int i = 0; i < kOutcomeCount; i++) std::cout << "  " << to_string(Outcome(i)) << ": " << by_outcome[i] << "\n";
    std::cout << "by damage:\n";
    for (const auto& [damage, outcomes] : by_damage) {
      std::cout << "  " << to_string(damage) << ":";
      for (const auto& [outcome, n] : outcomes) std::cout << " " << to_string(outcome) << " " << n << ";";
      std::cout << "\n";
    }
    std::cout << failed << " cases with violations\n";
  }
};

int run_campaign(const Options& o, const Sources& sources) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };

  // Each worker takes the next case number; with one job the cases run in order.
  std::atomic<uint64_t> next{0};
  std::mutex lock;  // over the tally and the output
  Tally tally;
  const auto work = [&] {
    for (;;) {
      if (o.seconds && elapsed() >= *o.seconds) return;
      const uint64_t index = next++;
      if (o.count && index >= *o.count) return;
      const Case c = draw_case(sources, o.seed, index);
      const BootReport report = checked_boot(c);
      const std::lock_guard<std::mutex> hold(lock);
      if (!report.violations.empty()) print_violations(o, index, c, report);
      tally.add(c, report);
    }
  };
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < o.jobs; i++) workers.emplace_back(work);
  for (std::thread& t : workers) t.join();

  tally.print(o.seed, elapsed());
  return tally.failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace stream_campaign

int main(int argc, char** argv) {
  using namespace stream_campaign;
  const std::optional<Options> options = parse(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    Sources sources;
    sources.bases = make_base_streams();
    sources.sweep = cut_sweep(sources.bases);
    return options->single_case ? run_one(*options, sources) : run_campaign(*options, sources);
  } catch (const std::exception& e) {
    std::cerr << "stream_campaign: " << e.what() << "\n";
    return 2;
  }
}
