// The emuboard command: console on standard output, one closing line on
// standard error, and an exit status per way the run ended.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "elf32/elf32_file.h"
#include "hostlib/hex.h"
#include "tests/emuboard/program_run.h"

namespace emuboard_test {

namespace {

// What one run of the command left: its exit status, or -1 when it did not exit normally, and
// everything it wrote to the two output streams.
struct Outcome {
  int status;
  std::string out, err;
};

// Reads byte for byte, with no newline translation, since dumps are binary. A file that cannot be
// opened reads as empty, so a missing dump shows up as a mismatch in the caller's comparison.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name over the Xs, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/emuboard-test-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  // An empty name gives the directory itself with a trailing slash, which the directory listings
  // below and the DIR placeholder rely on.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The line goes through the shell, so args is split at spaces and one string can carry several
// options. The captured streams land in the same directory as the test's files, so a check for
// leftover files has to exempt "stdout" and "stderr".
Outcome run_command(const TempDir& dir, const std::string& args) {
  const std::string out = dir.file("stdout"), err = dir.file("stderr");
  const int rc = std::system((std::string(EMUBOARD_COMMAND) + " " + args + " >" + out + " 2>" + err).c_str());
  // WEXITSTATUS means something only after a normal exit; -1 matches none of the statuses that the
  // tests expect.
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(out), slurp(err)};
}

void save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Prints "ok" and then ends as `finish` makes it.
std::vector<uint8_t> program(const std::function<void(Code&)>& finish, uint32_t origin = kLoad) {
  // `finish` is called after the output code, so its instructions run with T0 still holding the
  // UART's address and T1 the last character. The UartMisuse case depends on this: it stores T1
  // through T0 directly, without put_char.
  Code c(origin);
  c.li(T0, kUart);
  for (char ch : std::string("ok")) {
    c.li(T1, uint32_t(ch));
    put_char(c, T1, T0);
  }
  finish(c);
  return c.bytes();
}

struct CommandCase {
  const char* name;
  std::function<void(Code&)> finish;
  std::string args;  // before the image
  int status;
  std::string closing;  // the start of the line on standard error
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class Command : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Command, SaysHowTheRunEnded) {
  const CommandCase& cc = GetParam();
  TempDir dir;
  save(dir.file("image.bin"), program(cc.finish));
  const Outcome o = run_command(dir, cc.args + " " + dir.file("image.bin"));
  EXPECT_EQ(o.status, cc.status) << o.err;
  EXPECT_EQ(o.out, "ok");
  // rfind with position 0 can match only at the very start, so this is a prefix test; the rest of
  // the line, such as the instruction count, is left open.
  EXPECT_EQ(o.err.rfind(cc.closing, 0), 0u) << o.err;
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
}

// The stop address is also the program's entry, yet "ok" must appear: being at that address when
// the run begins must not end it, only the branch back to it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Command,
    ::testing::Values(
        CommandCase{"StopAddress", [](Code& c) { c.b(kLoad); c.nop(); }, "--stop-at 0x80001000", 0,
                    "emuboard: stop address at 0x80001000 after"},
        CommandCase{"EndlessLoop", [](Code& c) { c.spin(); }, "", 10, "emuboard: endless loop at"},
        CommandCase{"Budget",
                    [](Code& c) {
                      // The loop changes T5 each round, so it is expected to use up its 500
                      // instructions and not to be reported as an endless loop like spin().
                      const uint32_t loop = c.addiu(T5, T5, 1);
                      c.b(loop);
                      c.nop();
                    },
                    "--budget 500", 11, "emuboard: budget at"},
        CommandCase{"Fault", [](Code& c) { c.syscall(); }, "", 12, "emuboard: fault at"},
        CommandCase{"UartMisuse", [](Code& c) { c.sb(T1, 0, T0); }, "", 13, "emuboard: UART misuse at"},
        CommandCase{"BusyReads", [](Code& c) { c.spin(); }, "--busy-reads 3 --a0 7", 10, "emuboard: endless loop at"}),
    [](const auto& info) { return std::string(info.param.name); });

// The origin the code is assembled for and --load-address must agree, because the image is raw
// bytes and carries no address of its own.
TEST(Command, BootsAnImageAtAnotherLoadAddress) {
  TempDir dir;
  save(dir.file("image.bin"), program([](Code& c) { c.spin(); }, 0x80400000));
  const Outcome o = run_command(dir, "--load-address 0x80400000 " + dir.file("image.bin"));
  EXPECT_EQ(o.status, 10) << o.err;
  EXPECT_EQ(o.out, "ok");
}

// Neither --elf nor a load address is passed, so the command has to recognise the format itself.
// The expected address comes from the file's own "spin" symbol, so the test holds when the
// program's layout changes.
TEST(Command, BootsAnElfFileFromItsEntry) {
  TempDir dir;
  const Outcome o = run_command(dir, PROGRAMS_DIR "/elf_program.elf");
  const uint32_t spin = elf32::File::read(PROGRAMS_DIR "/elf_program.elf").symbol("spin");
  EXPECT_EQ(o.status, 10) << o.err;
  EXPECT_NE(o.err.find("endless loop at " + hostlib::hex(spin)), std::string::npos) << o.err;
}

// Writes the bytes 01 02 ... 08 at kData, prints "ok" and ends as `finish`
// makes it.
std::vector<uint8_t> program_writing_data(const std::function<void(Code&)>& finish) {
  // The words are stored little-endian: 0x04030201 puts 01 at kData and 04 at kData + 3, and the
  // second word follows with 05 to 08.
  return program([&finish](Code& c) {
    c.li(T2, kData);
    c.li(T3, 0x04030201);
    c.sw(T3, 0, T2);
    c.li(T3, 0x08070605);
    c.sw(T3, 4, T2);
    finish(c);
  });
}

// Address and length are kept as text because they go onto the command line as spelled, which lets
// the cases mix decimal "10" with hexadecimal "0x2".
struct Dump {
  std::string address, length, file;
  std::vector<uint8_t> bytes;  // what the file must hold
};

struct DumpCase {
  const char* name;
  std::function<void(Code&)> finish;
  std::string args;  // before the dumps
  std::vector<Dump> dumps;
  int status;
};

void PrintTo(const DumpCase& c, std::ostream* os) { *os << c.name; }

class CommandDump : public ::testing::TestWithParam<DumpCase> {};

TEST_P(CommandDump, WritesMemoryAsTheRunLeftIt) {
  const DumpCase& dc = GetParam();
  TempDir dir;
  save(dir.file("image.bin"), program_writing_data(dc.finish));
  std::string args = dc.args;
  for (const Dump& d : dc.dumps) args += " --dump " + d.address + ":" + d.length + ":" + dir.file(d.file);
  const Outcome o = run_command(dir, args + " " + dir.file("image.bin"));
  EXPECT_EQ(o.status, dc.status) << o.err;
  EXPECT_EQ(o.out, "ok");
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  for (const Dump& d : dc.dumps) {
    const std::string bytes = slurp(dir.file(d.file));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), d.bytes) << d.file;
  }
}

const std::vector<uint8_t> kWritten = {1, 2, 3, 4, 5, 6, 7, 8};
// Ten bytes reach two past what the program wrote, and those still hold the pattern RAM is filled
// with.
const std::vector<uint8_t> kWrittenAndFill = {1, 2, 3, 4, 5, 6, 7, 8, 0xA5, 0xA5};

// KSEG1 and physical addresses name the same RAM: 0xA0100004 without its top three bits is
// 0x00100004, four bytes into the data, hence 5 6 7 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandDump,
    ::testing::Values(
        DumpCase{"AtAStopAddress", [](Code& c) { c.b(kLoad); c.nop(); }, "--stop-at 0x80001000", {{"0x80100000", "10", "d.bin", kWrittenAndFill}},
                 0},
        DumpCase{"AfterAnEndlessLoop", [](Code& c) { c.spin(); }, "", {{"0x80100000", "8", "d.bin", kWritten}}, 10},
        DumpCase{"AfterAFault", [](Code& c) { c.syscall(); }, "", {{"0x80100000", "8", "d.bin", kWritten}}, 12},
        DumpCase{"ThroughKseg1AndPhysical", [](Code& c) { c.spin(); }, "",
                 {{"0xA0100004", "4", "kseg1.bin", {5, 6, 7, 8}}, {"0x100000", "2", "phys.bin", {1, 2}}}, 10},
        DumpCase{"SeveralOverlapping", [](Code& c) { c.spin(); }, "",
                 {{"0x80100000", "10", "a.bin", kWrittenAndFill}, {"0x80100006", "0x2", "b.bin", {7, 8}},
                  {"0x80100000", "1", "c.bin", {1}}},
                 10},
        DumpCase{"TheLastByteOfRam", [](Code& c) { c.spin(); }, "", {{"0x87FFFFFF", "1", "d.bin", {0xA5}}}, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandDump, ReplacesAnOlderFileAndLeavesNoTemporaryOne) {
  TempDir dir;
  save(dir.file("image.bin"), program_writing_data([](Code& c) { c.spin(); }));
  // The old file is longer than the 8 byte dump, so a tail that survived the write would show in
  // the comparison.
  save(dir.file("d.bin"), std::vector<uint8_t>(100, 0xEE));
  const Outcome o = run_command(dir, "--dump 0x80100000:8:" + dir.file("d.bin") + " " + dir.file("image.bin"));
  EXPECT_EQ(o.status, 10) << o.err;
  EXPECT_EQ(slurp(dir.file("d.bin")), std::string(kWritten.begin(), kWritten.end()));
  // ls prints bare names, so the "/tmp" in the directory's path does not match; only a file with
  // tmp in its own name does.
  EXPECT_EQ(std::system(("test -z \"$(ls -A " + dir.file("") + " | grep tmp)\"").c_str()), 0);
}

// Runs a page of loads, then stores into that page (the word it already
// holds), which drops the page's translations, and goes round again: each
// round translates the page anew, as a loader that boots again and again
// over its own kernel does.
std::vector<uint8_t> self_rewriting_program() {
  constexpr uint32_t kPage = 0x1000;
  const uint32_t body = kLoad + kPage;
  Code c(kLoad);
  c.li(T2, kData);
  c.li(T3, body);
  const uint32_t round = c.j(body);
  c.nop();
  // The load and store sit in the first page, outside the page they rewrite. One round is 1022
  // loads with their jump and delay slot, these four instructions, and the jump into the page with
  // its delay slot: 1030 in all, so the 30 million budget gives about 29,000 rounds.
  const uint32_t back = c.lw(T4, 0, T3);
  c.sw(T4, 0, T3);
  c.b(round);
  c.nop();
  while (c.here() < body) c.word(0);
  while (c.here() < body + kPage - 8) c.lw(T1, 0, T2);
  c.j(back);
  c.nop();
  return c.bytes();
}

// The core translates into a fixed buffer that this fills after about 22
// million instructions; a board that kept one core for the whole run would
// crash there.
TEST(Command, RunsCodeThatKeepsRewritingItselfToItsBudget) {
  TempDir dir;
  save(dir.file("image.bin"), self_rewriting_program());
  const Outcome o = run_command(dir, "--budget 30000000 " + dir.file("image.bin"));
  EXPECT_EQ(o.status, 11) << o.err;
  EXPECT_EQ(o.err.rfind("emuboard: budget at", 0), 0u) << o.err;
}

struct UsageCase {
  const char* name;
  std::string args;
  std::string message;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class CommandUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CommandUsage, ExitsWithTwoAndSaysWhatIsWrong) {
  TempDir dir;
  save(dir.file("empty.bin"), {});
  save(dir.file("small.bin"), std::vector<uint8_t>(64, 0));
  std::string args = GetParam().args;
  // The parameters are built before the directory exists, so they carry a placeholder:
  // "DIRnone/d.bin" becomes a path in a subdirectory that was never made, and DIR alone a path
  // ending in a slash.
  for (size_t at; (at = args.find("DIR")) != std::string::npos;) args.replace(at, 3, dir.file(""));
  const Outcome o = run_command(dir, args);
  EXPECT_EQ(o.status, 2) << o.err;
  EXPECT_NE(o.err.find(GetParam().message), std::string::npos) << o.err;
  EXPECT_EQ(o.out, "");
  // With -x grep exempts only whole names, so a partial dump such as "small.bin.tmp" would still
  // be reported.
  EXPECT_EQ(std::system(("test -z \"$(ls -A " + dir.file("") + " | grep -v -x -e empty.bin -e small.bin -e stdout -e stderr)\"").c_str()), 0)
      << "a file was left behind";
}

// Limits are tested just past the edge: 0x100000000 is one more than 32 bits hold, and 0xA7FFFFFC
// has only 4 bytes of RAM left where 8 are asked for.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandUsage,
    ::testing::Values(UsageCase{"NoImage", "", "no image given"},
                      UsageCase{"UnknownOption", "--fast x.bin", "unknown option '--fast'"},
                      UsageCase{"MissingValue", "x.bin --budget", "--budget needs a value"},
                      UsageCase{"BadNumber", "--stop-at 0x8000zz x.bin", "--stop-at needs a number"},
                      UsageCase{"TooBig", "--a0 0x100000000 x.bin", "--a0 needs a number up to 4294967295"},
                      UsageCase{"TwoImages", "a.bin b.bin", "one image only"},
                      UsageCase{"Unreadable", "DIRmissing.bin", "cannot read"},
                      UsageCase{"Empty", "DIRempty.bin", "is empty"},
                      UsageCase{"OutsideRam", "--load-address 0x88000000 DIRsmall.bin", "do not lie in RAM"},
                      UsageCase{"NotAnElf", "--elf DIRsmall.bin", "no ELF magic"},
                      UsageCase{"DumpNotThreeParts", "--dump 0x80100000:16 x.bin", "--dump needs ADDR:LEN:FILE"},
                      UsageCase{"DumpNoFile", "--dump 0x80100000:16: x.bin", "--dump needs ADDR:LEN:FILE"},
                      UsageCase{"DumpBadLength", "--dump 0x80100000:many:d.bin x.bin", "--dump's length needs a number"},
                      UsageCase{"DumpZeroLength", "--dump 0x80100000:0:d.bin x.bin", "the length is 0"},
                      UsageCase{"DumpOutsideRam", "--dump 0x88000000:4:d.bin DIRsmall.bin", "do not lie in RAM"},
                      UsageCase{"DumpPastTheEndOfRam", "--dump 0xA7FFFFFC:8:d.bin DIRsmall.bin", "do not lie in RAM"},
                      UsageCase{"DumpIntoAMissingDirectory", "--dump 0x80100000:4:DIRnone/d.bin DIRsmall.bin",
                                "cannot write the dump"},
                      UsageCase{"DumpOntoADirectory", "--dump 0x80100000:4:DIR DIRsmall.bin", "no file name"}),
    [](const auto& info) { return std::string(info.param.name); });

// Help that was asked for goes to standard output with status 0, whereas a usage error leaves
// standard output empty.
TEST(Command, HelpDescribesTheExitStatus) {
  TempDir dir;
  const Outcome o = run_command(dir, "--help");
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find("usage: emuboard"), std::string::npos);
  EXPECT_NE(o.out.find("13  UART misuse"), std::string::npos);
}

}  // namespace
}  // namespace emuboard_test
