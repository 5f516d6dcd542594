// mkbootimage_campaign: runs the built mkbootimage on hostile inputs, as
// kernels and as streams, and into hostile output places (see
// hostile_inputs.h). Each run must either write a valid image (see
// written_image_check.h) or refuse with a non-zero status and a message on
// standard error that names the problem; never die by a signal or hang, and
// never leave a partial file or a temporary behind. Each case is drawn from
// the seed and its number alone; the first cases take each kind in turn.
//
//   mkbootimage_campaign [--seed S] [--count N] [--seconds T] [--skip KIND]...
//   mkbootimage_campaign [--seed S] --case I [--keep]   one case again, its directory kept
//
// Prints the figures per kind; exits 1 on any violation, 2 on a bad command line.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

#include "fuzz/child_process.h"
#include "fuzz/directory_snapshot.h"
#include "fuzz/hostile_inputs.h"
#include "fuzz/written_image_check.h"
#include "fuzz/campaign_options.h"
#include "fuzz/case_random.h"

namespace mkbootimage_campaign {
namespace {

struct Options : campaign::CommonOptions {
  bool keep = false;  // with --case: keep the case's directory
  // Skipped kinds shorten the list that case numbers are mapped onto, so a number stands for the
  // same case only when the same kinds are skipped.
  std::vector<std::string> skip;
};

const char* const kUsage =
    "usage: mkbootimage_campaign [--seed S] [--count N] [--seconds T] [--skip KIND]...\n"
    "       mkbootimage_campaign [--seed S] --case I [--keep]\n"
    "Without --count or --seconds, 100 cases.\n";

// Returns nothing for a bad command line, which main answers with the usage text and status 2. An
// exception thrown while a value is being taken counts as a bad command line too.
std::optional<Options> parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    if (arg == "--keep") {
      o.keep = true;
      continue;
    }
    // Every option but --keep needs a value, so one standing last on the line is an error.
    if (i + 1 == argc) return std::nullopt;
    const std::string value = argv[++i];
    try {
      if (o.take(arg, value)) continue;
      if (arg == "--skip") o.skip.push_back(value);
      else return std::nullopt;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  // A campaign removes each case's directory as it goes, so --keep has a meaning only together
  // with --case.
  if (o.keep && !o.single_case) return std::nullopt;
  o.finish();
  return o;
}

// Makes a fresh directory for one case. The caller has to hand it to remove_case_directory unless
// it is to be kept.
CaseDirectory make_case_directory() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp overwrites the X's in place, so the paths below must
  // be built from pattern after that call.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/mkbootimage-campaign-XXXXXX";
  if (!mkdtemp(&pattern[0])) throw std::runtime_error("cannot make a case directory: " + std::string(strerror(errno)));
  chmod(pattern.c_str(), 0755);  // for the runs as nobody
  CaseDirectory dir{pattern, pattern + "/in", pattern + "/out", pattern + "/tmp"};
  for (const std::string& d : {dir.in, dir.out, dir.tmp}) mkdir(d.c_str(), 0755);
  return dir;
}

// Entries cannot be deleted from a directory without write permission, so the mode of out/ is
// restored first in case the run was set up with it taken away.
void remove_case_directory(const CaseDirectory& dir) {
  chmod(dir.out.c_str(), 0755);
  std::filesystem::remove_all(dir.root);
}

// Splits at newlines without keeping them. "a\n\nb" gives "a", "" and "b"; a final newline adds no
// empty line, and empty text gives no lines at all.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

struct CaseReport {
  // A fifth value, "not run", is set when an exception stopped the case.
  std::string verdict;  // written, refused, crashed, hung
  std::vector<std::string> violations;
  std::string description, err;
  double seconds = 0;
};

// A refusal's message: on standard error, from the command, naming the problem.
void check_message(const HostileCase& c, const ChildResult& r, std::vector<std::string>& violations) {
  // One line with the command's prefix is enough; other lines may stand around it.
  bool from_the_command = false;
  for (const std::string& line : lines_of(r.err)) from_the_command |= line.rfind("mkbootimage: ", 0) == 0;
  // back() is reached only when a prefixed line was found, so err cannot be empty there.
  if (!from_the_command || r.err.back() != '\n')
    violations.push_back("no message of its own on standard error");
  for (const std::string& name : c.named)
    if (r.err.find(name) == std::string::npos) violations.push_back("the message does not mention '" + name + "'");
  // Reading exit_status needs a run that ended by exiting; run_case calls this only after ruling
  // out a timeout and a signal.
  if (*r.exit_status != c.refusal_status)
    violations.push_back("exit status " + std::to_string(*r.exit_status) + ", not " + std::to_string(c.refusal_status));
}

// Builds one case, runs the command between two snapshots of the case directory, and turns what
// happened into a verdict and a list of violations. Exceptions inside the try become a violation
// of this case, so a campaign goes on to the next one.
CaseReport run_case(const std::string& program, const Kind& kind, std::mt19937_64& rng, bool keep) {
  const CaseDirectory dir = make_case_directory();
  CaseReport report;
  try {
    const HostileCase c = kind.make(dir, rng);
    report.description = c.description;
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    for (const std::string& a : c.args) report.description += " " + a;

    // Taken after make has laid down the inputs, so these do not count as something the command
    // left behind.
    const Snapshot before = snapshot(dir.root);
    const ChildResult r = run_child(argv, c.setting);
    const Snapshot after = snapshot(dir.root);
    report.seconds = r.seconds;
    report.err = r.err;

    std::vector<std::string>& v = report.violations;
    // Filled only after a zero exit status. For a run that refused, crashed or hung it stays
    // empty, so even a file at the requested output path is reported as left behind.
    std::vector<std::string> outputs;
    // Tested before the signal, because a run stopped at the time limit is killed and must be
    // reported as hung, not as crashed.
    if (r.timed_out) {
      report.verdict = "hung";
      v.push_back("still running after " + std::to_string(int(c.setting.time_limit_seconds)) + " s: killed");
    } else if (r.signal) {
      report.verdict = "crashed";
      v.push_back("killed by signal " + std::to_string(*r.signal) + " (" + strsignal(*r.signal) + ")");
    } else if (*r.exit_status == 0) {
      report.verdict = "written";
      if (!c.must_write) v.push_back("wrote an image where it must refuse");
      // Normalising works on the text alone: "/t/out/./a" becomes "/t/out/a".
      for (const std::string& o : {c.elf_output, c.raw_output})
        if (!o.empty()) outputs.push_back(std::filesystem::path(o).lexically_normal().string());
      // The image is checked even where a refusal was due, so one run can report both problems.
      for (const std::string& problem : check_written_image(c)) v.push_back(problem);
    } else {
      report.verdict = "refused";
      if (c.must_write) v.push_back("refused a good input");
      else check_message(c, r, v);
    }
    // Applies to all four ways a run can end, a crash or a hang included.
    for (const std::string& d : differences(before, after, outputs)) v.push_back("left behind: " + d);
  } catch (const std::exception& e) {
    report.verdict = "not run";
    report.violations.push_back(std::string("the case could not be set up: ") + e.what());
  }
  if (keep) std::cout << "case directory kept: " << dir.root << "\n";
  else remove_case_directory(dir);
  return report;
}

// The first cases take each kind in turn, so that every run has each once.
const Kind& kind_of_case(const std::vector<Kind>& kinds, std::mt19937_64& rng, uint64_t index) {
  // With 10 kinds, case 3 takes the fourth and draws nothing, while case 25 uses one draw. The
  // same generator then goes on to make, so this must be called exactly once, before run_case.
  return kinds[index < kinds.size() ? index : rng() % kinds.size()];
}

void print_violations(const Options& o, uint64_t index, const Kind& kind, const CaseReport& report) {
  std::cout << "VIOLATION in case " << index << " (" << kind.name << ":" << report.description << "), "
            << report.verdict << ":\n";
  for (const std::string& v : report.violations) std::cout << "  - " << v << "\n";
  for (const std::string& line : lines_of(report.err)) std::cout << "  | " << line << "\n";
  // The skipped kinds are repeated in the command because the choice of kind depends on how many
  // are left.
  std::cout << "  reproduce: mkbootimage_campaign --seed " << o.seed << " --case " << index << " --keep";
  for (const std::string& s : o.skip) std::cout << " --skip " << s;
  std::cout << "\n";
}

// Here failed counts runs with at least one violation, not the violations themselves.
struct KindFigures {
  uint64_t tried = 0, failed = 0;
  std::map<std::string, uint64_t> verdicts;
  double seconds = 0;
};

int run(const Options& o) {
  const std::vector<Kind> kinds = hostile_kinds(o.skip);
  if (kinds.empty()) throw std::runtime_error("every kind is skipped");
  const std::string program = MKBOOTIMAGE;

  if (o.single_case) {
    // Same steps in the same order as in the campaign loop below, which is what makes a case come
    // out the same when run alone.
    std::mt19937_64 rng = campaign::case_rng(o.seed, *o.single_case);
    const Kind& kind = kind_of_case(kinds, rng, *o.single_case);
    const CaseReport report = run_case(program, kind, rng, o.keep);
    std::cout << "case " << *o.single_case << " (" << kind.name << ":" << report.description << "): "
              << report.verdict << " in " << report.seconds << " s\n";
    for (const std::string& line : lines_of(report.err)) std::cout << "  | " << line << "\n";
    if (report.violations.empty()) return 0;
    print_violations(o, *o.single_case, kind, report);
    return 1;
  }

  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  std::map<std::string, KindFigures> figures;
  uint64_t tried = 0, failed = 0;
  // With both limits given, the first one reached ends the campaign. Time is looked at only
  // between cases, so the last one may run past it.
  while ((!o.count || tried < *o.count) && (!o.seconds || elapsed() < *o.seconds)) {
    // A new generator for each case keeps it independent of the cases before it.
    std::mt19937_64 rng = campaign::case_rng(o.seed, tried);
    const Kind& kind = kind_of_case(kinds, rng, tried);
    const CaseReport report = run_case(program, kind, rng, false);
    KindFigures& f = figures[kind.name];
    f.tried++;
    f.verdicts[report.verdict]++;
    f.seconds += report.seconds;
    if (!report.violations.empty()) {
      f.failed++, failed++;
      print_violations(o, tried, kind, report);
    }
    tried++;
  }

  std::cout << "seed " << o.seed << ": " << tried << " runs of mkbootimage in " << elapsed() << " s\n";
  for (const auto& [name, f] : figures) {
    std::cout << "  " << name << ": " << f.tried << " tried,";
    for (const auto& [verdict, n] : f.verdicts) std::cout << " " << n << " " << verdict << ",";
    // An entry exists only once a case of its kind has run, so tried is at least 1 here.
    std::cout << " " << f.failed << " with violations, " << f.seconds / f.tried * 1000 << " ms a run\n";
  }
  for (const std::string& s : o.skip) std::cout << "  " << s << ": skipped\n";
  std::cout << failed << " runs with violations\n";
  return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace mkbootimage_campaign

int main(int argc, char** argv) {
  const std::optional<mkbootimage_campaign::Options> options = mkbootimage_campaign::parse(argc, argv);
  if (!options) {
    std::cerr << mkbootimage_campaign::kUsage;
    return 2;
  }
  // Exceptions that reach this point, such as the one for skipping every kind, end with status 2,
  // which keeps status 1 for violations.
  try {
    return mkbootimage_campaign::run(*options);
  } catch (const std::exception& e) {
    std::cerr << "mkbootimage_campaign: " << e.what() << "\n";
    return 2;
  }
}
