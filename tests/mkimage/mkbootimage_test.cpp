// The command itself, run as a process: good inputs give the outputs, and
// each bad input or command line gives its error, a non-zero exit and no
// file left behind.
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "boot/kernel_decoder.h"
#include "mkimage/build_image.h"
#include "mkimage/elf_wrapper.h"
#include "mkimage/run_tool.h"
#include "mkimage/stream_header.h"
#include "mkimage/temp_dir.h"
#include "tests/mkimage/test_files.h"
#include "hostlib/file_bytes.h"
#include "hostlib/hex.h"
#include "tests/support/lzma_writer.h"

namespace {

using mkimage_test::files_in;
using mkimage_test::packed_test_kernel;
using testing::HasSubstr;

// The room between the load address and the loader's link address: 0x82000000 - 0x80001000 =
// 0x01FFF000, or 33550336 bytes. The same figure bounds the raw kernel, the stated unpacked size
// and the whole boot image, so the tests below share it.
constexpr size_t kImageLimit = 0x01FFF000;

// Takes the arguments without the program's name, which goes in front here. The result holds the
// exit status and the output that the tests compare.
bootimage::ToolResult mkbootimage(std::vector<std::string> args) {
  args.insert(args.begin(), MKBOOTIMAGE);
  return bootimage::run_tool(args);
}

// Offset 0 is the properties byte, 1 to 4 the dictionary size, 5 to 12 the unpacked size, lowest
// byte first. The good stream states 4096, bytes 00 10 00 00 and four zeros, so offset 6 set to 0
// states 0, offset 8 set to 2 states 0x02001000, and offset 9 set to 1 states 0x100001000. An
// offset past the end throws from at().
std::vector<uint8_t> edited_stream(size_t offset, uint8_t value) {
  std::vector<uint8_t> stream = packed_test_kernel();
  stream.at(offset) = value;
  return stream;
}

// A file of `size` bytes that starts with the packed kernel's header; the
// rest is a hole, so it costs no time to make.
void write_long_stream(const std::string& path, size_t size) {
  // Keeping the real header means that such a file passes the header checks and is judged by its
  // length; it still states 4096 bytes.
  std::vector<uint8_t> header(packed_test_kernel().begin(), packed_test_kernel().begin() + 13);
  file_bytes::write(path, header);
  // truncate also lengthens a file, and the added part reads as zeros. ASSERT_EQ needs a function
  // that returns void, which is why this helper writes to a path and returns nothing.
  ASSERT_EQ(truncate(path.c_str(), off_t(size)), 0);
}

// The stream written by lzma_alone when it does not know the size.
std::vector<uint8_t> unknown_size_stream(const bootimage::TempDir& dir) {
  // The encoder works on files, so the kernel goes through two temporary names in the test's own
  // directory.
  file_bytes::write(dir.file("k"), mkimage_test::test_kernel());
  // With -eos and no stated size, the header's eight size bytes are all 0xFF and the end marker
  // closes the data. No dictionary option is given, so the encoder's default of 0x00800000 shows
  // up in the message one of the cases expects.
  bootimage::run_tool_or_throw({LZMA_ALONE, "e", dir.file("k"), dir.file("k.lzma"), "-eos"});
  std::vector<uint8_t> stream = file_bytes::read(dir.file("k.lzma"));
  // Both names go away again once the stream is in memory, so that the directory holds just the
  // files the case itself names.
  unlink(dir.file("k").c_str());
  unlink(dir.file("k.lzma").c_str());
  return stream;
}

// A stream of chosen symbols (lc 3, lp 0, pb 2) that states `stated` bytes.
std::vector<uint8_t> crafted_stream(uint64_t stated, void (*symbols)(lzma_craft::SymbolWriter&)) {
  // The symbols are encoded first and the header is put in front afterwards. Nothing ties `stated`
  // to what the symbols produce, which is how the callers get a stream whose header and data
  // disagree.
  lzma_craft::SymbolWriter writer;
  symbols(writer);
  lzma_craft::Header header;
  // The other header fields keep their defaults, which have to match the lc, lp and pb the writer
  // encodes with.
  header.unpacked_size = stated;
  return lzma_craft::lzma_file(header, writer.finish());
}

// Three bytes, then the end marker, in a stream that states 4096.
std::vector<uint8_t> early_end_stream() {
  // The lambda captures nothing, so it converts to the plain function pointer crafted_stream
  // takes. The decoder ends properly at the marker with 3 bytes out, which leaves 4096 - 3 = 4093
  // bytes unwritten: the figure in the refusal's message.
  return crafted_stream(4096, [](lzma_craft::SymbolWriter& w) {
    w.literals("abc");
    w.end_marker();
  });
}

// The start of a raw MIPS kernel as linkers lay them out: 0x400 zero bytes
// (NOPs), then real instruction words, then the test kernel.
std::vector<uint8_t> raw_kernel_with_instructions() {
  // 0x400 bytes are 256 NOPs, so the first bytes of the file show no instruction at all; a check
  // of the input's kind must not take a run of zeros for another format.
  std::vector<uint8_t> kernel(0x400, 0);
  for (uint32_t word : {0x3C1D8040u /* lui sp,0x8040 */, 0x27BDFFE0u /* addiu sp,sp,-32 */,
                        0x0C000500u /* jal 0x80001400 */, 0x00000000u /* nop */})
    for (int i = 0; i < 4; i++) kernel.push_back(uint8_t(word >> (8 * i)));
  // The words above go in lowest byte first, as a little-endian MIPS reads them: 0x3C1D8040
  // becomes 40 80 1D 3C.
  kernel.insert(kernel.end(), mkimage_test::test_kernel().begin(), mkimage_test::test_kernel().end());
  return kernel;
}

// The summary's lines for a boot image made from this stream, from the
// linked image's own symbols.
std::string expected_summary(const std::vector<uint8_t>& stream, const std::string& stated) {
  // Building the image here gives its size and its stack_top from the link itself, so the expected
  // text follows the loader when its code grows or moves, with no addresses to update by hand.
  const bootimage::BootImage image = bootimage::build_boot_image(stream);
  // Undoes (pb * 5 + lp) * 9 + lc. For 0x5D = 93: 93 % 9 = 3, 93 / 9 % 5 = 10 % 5 = 0, and 93 / 45
  // = 2, so lc 3, lp 0, pb 2. The default stream's 0x5A = 90 gives 0, 0, 2.
  const unsigned lc = stream[0] % 9, lp = stream[0] / 9 % 5, pb = stream[0] / 45;
  // The decoder counts its workspace in 4-byte words and the summary states bytes. The size
  // depends on lc and lp but not on pb.
  const uint64_t workspace = 4 * uint64_t(kernel_decoder_workspace_words(lc, lp));
  // The workspace begins at stack_top and grows upwards, so its end is the highest address this
  // expectation asks RAM to cover.
  const uint64_t ram_end = image.symbol("stack_top") + workspace;
  using hostlib::hex;
  // KSEG0 maps physical memory from 0 at 0x80000000, so the physical figure is the same address
  // less that base: 0x82000000 would read as 0x02000000. `stated` comes from the caller already
  // formatted, in decimal and hex.
  return "mkbootimage: the stream: lc " + std::to_string(lc) + ", lp " + std::to_string(lp) + ", pb " +
         std::to_string(pb) + ", " + stated + " bytes of kernel stated\n" +
         "mkbootimage: the boot image: " + std::to_string(image.bytes.size()) +
         " bytes, loaded at 0x80001000 and started at its first byte, 0x80001000\n" +
         "mkbootimage: RAM must reach physical " + hex(ram_end - 0x80000000) + " (" + hex(ram_end) +
         " in KSEG0): the end of the decoder's workspace, " + std::to_string(workspace) + " bytes from stack_top " +
         hex(image.symbol("stack_top")) + "\n";
}

// ---- Good runs ----

class Mkbootimage : public testing::Test {
 protected:
  // Full path of a name in the test's directory, for the command line as well as for checking the
  // files and messages afterwards.
  std::string at(const std::string& name) const { return dir_.file(name); }
  // GoogleTest constructs a new fixture object for each test, so no test sees the files of another
  // and files_in can be compared with an exact set.
  bootimage::TempDir dir_;
};

// The full path through the command: the raw kernel is packed with default options, joined to the
// loader, and written both bare and in its ELF wrapper.
TEST_F(Mkbootimage, PacksARawKernelAndWritesBothOutputs) {
  file_bytes::write(at("kernel.bin"), mkimage_test::test_kernel());
  const bootimage::ToolResult r = mkbootimage({at("kernel.bin"), "-o", at("boot.elf"), "--raw", at("boot.bin")});
  ASSERT_EQ(r.status, 0) << r.output;

  // The expected image is built in this process from packed_test_kernel(). The comparison
  // therefore needs the encoder to give the same bytes for the same kernel and options on each
  // run.
  const std::vector<uint8_t> image = bootimage::build_boot_image(packed_test_kernel()).bytes;
  EXPECT_EQ(file_bytes::read(at("boot.bin")), image);
  EXPECT_EQ(file_bytes::read(at("boot.elf")), bootimage::make_elf_wrapper(image));
  // An exact set, so that a temporary file left next to the outputs fails the test too.
  EXPECT_EQ(files_in(dir_.path()), (std::set<std::string>{"kernel.bin", "boot.elf", "boot.bin"}));

  // Stops at the opening bracket, because the percentage that follows is not part of this
  // expectation.
  EXPECT_THAT(r.output, HasSubstr("mkbootimage: packing the kernel (4096 bytes) with lzma_alone -lc0 -lp0 -pb2 "
                                  "-d25 ...\nmkbootimage: packed into " +
                                  std::to_string(packed_test_kernel().size()) + " bytes ("));
  EXPECT_THAT(r.output, HasSubstr("mkbootimage: wrote " + at("boot.elf") + " (" +
                                  std::to_string(bootimage::make_elf_wrapper(image).size()) +
                                  " bytes: the ELF wrapper)\n"));
  // One string on purpose: it also requires the summary to follow directly after the line about
  // the last output.
  EXPECT_THAT(r.output, HasSubstr("mkbootimage: wrote " + at("boot.bin") + " (" + std::to_string(image.size()) +
                                  " bytes: the boot image, to load at 0x80001000)\n" +
                                  expected_summary(packed_test_kernel(), "4096 (0x00001000)")));

  struct stat info;
  ASSERT_EQ(stat(at("boot.elf").c_str(), &info), 0);
  // umask can be read only by setting it, so it is set to 0 and put back at once. The outputs must
  // have the permissions an ordinary new file gets: with a mask of 022 that is 0666 & ~022 = 0644.
  // A file made the way mkstemp does it, with 0600, would fail here.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

// Gives one output only, which also shows that --raw works without -o.
TEST_F(Mkbootimage, UsesAReadyStreamAsItIs) {
  file_bytes::write(at("kernel.lzma"), packed_test_kernel());
  const bootimage::ToolResult r = mkbootimage({"--stream", at("kernel.lzma"), "--raw", at("boot.bin")});
  ASSERT_EQ(r.status, 0) << r.output;
  // The stream must go in unchanged, so no line about packing may appear; the byte comparison
  // below confirms that it was not packed a second time.
  EXPECT_THAT(r.output, testing::Not(HasSubstr("packing")));
  EXPECT_THAT(r.output, HasSubstr(expected_summary(packed_test_kernel(), "4096 (0x00001000)")));
  EXPECT_EQ(file_bytes::read(at("boot.bin")), bootimage::build_boot_image(packed_test_kernel()).bytes);
  EXPECT_EQ(files_in(dir_.path()), (std::set<std::string>{"kernel.lzma", "boot.bin"}));
}

// Mixes the two spellings of a value, `--lc 3` and `--lp=0`, so that both forms of the parser are
// exercised.
TEST_F(Mkbootimage, PassesThePackingOptionsToTheEncoder) {
  file_bytes::write(at("kernel.bin"), mkimage_test::test_kernel());
  const bootimage::ToolResult r = mkbootimage({at("kernel.bin"), "--raw", at("boot.bin"), "--lc", "3", "--lp=0",
                                               "--pb", "2", "--dict-bits", "23", "--end-marker"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_THAT(r.output, HasSubstr("with lzma_alone -lc3 -lp0 -pb2 -d23 -eos ..."));
  const std::vector<uint8_t> image = file_bytes::read(at("boot.bin"));
  // The stream sits directly behind the loader in the boot image, so the loader's length is also
  // the offset of the stream's header.
  const size_t payload = bootimage::loader_length();
  // Guards the two iterators below, which would run past the end of a shorter image.
  ASSERT_GT(image.size(), payload + 13);
  // 0x5D is (2 * 5 + 0) * 9 + 3, 23 dictionary bits are 0x00800000, and the size is 4096 = 0x1000.
  // The size stands there although -eos was passed: an end marker here comes in addition to the
  // stated size, not in place of it.
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + long(payload), image.begin() + long(payload) + 13),
            (std::vector<uint8_t>{0x5D, 0x00, 0x00, 0x80, 0x00, 0x00, 0x10, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Mkbootimage, ReplacesAnExistingOutputWhole) {
  file_bytes::write(at("kernel.lzma"), packed_test_kernel());
  // Filler that differs from the image and has its own length. If the new bytes were laid over the
  // old file without cutting it, a shorter image would keep a tail of 0xA5 and the comparison
  // would fail.
  file_bytes::write(at("boot.bin"), std::vector<uint8_t>(100000, 0xA5));
  const bootimage::ToolResult r = mkbootimage({"--stream", at("kernel.lzma"), "--raw", at("boot.bin")});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(file_bytes::read(at("boot.bin")), bootimage::build_boot_image(packed_test_kernel()).bytes);
}

TEST_F(Mkbootimage, TakesAnImageOfExactlyTheLimit) {
  // Loader and stream together come to 0x01FFF000 bytes, the last length that fits; the
  // ImageOneByteTooLong case takes one more. The zeros behind the header do decode: with a code
  // value of 0 every bit comes out as 0, so the decoder yields literal zero bytes until the stated
  // 4096 are reached.
  write_long_stream(at("long.lzma"), kImageLimit - bootimage::loader_length());
  const bootimage::ToolResult r = mkbootimage({"--stream", at("long.lzma"), "--raw", at("boot.bin")});
  ASSERT_EQ(r.status, 0) << r.output;
  struct stat info;
  ASSERT_EQ(stat(at("boot.bin").c_str(), &info), 0);
  // The size on disk is enough here; reading 32 MiB back would add nothing to what the smaller
  // tests compare.
  EXPECT_EQ(size_t(info.st_size), kImageLimit);
}

// The opposite of the KernelIs... cases below: a raw kernel has no magic number of its own, so it
// is accepted because it matches none of the known kinds.
TEST_F(Mkbootimage, TakesARawKernelThatStartsWithNopsAndInstructions) {
  file_bytes::write(at("vmlinux.bin"), raw_kernel_with_instructions());
  const bootimage::ToolResult r = mkbootimage({at("vmlinux.bin"), "--raw", at("boot.bin")});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(files_in(dir_.path()), (std::set<std::string>{"vmlinux.bin", "boot.bin"}));
}

// The same stream without --allow-early-end is the StreamEndsEarly case, which is refused with
// status 1. The option turns that refusal into a warning.
TEST_F(Mkbootimage, TakesAStreamThatEndsEarlyOnlyWhenAllowedAndWarns) {
  file_bytes::write(at("short.lzma"), early_end_stream());
  const bootimage::ToolResult r =
      mkbootimage({"--stream", at("short.lzma"), "--allow-early-end", "--raw", at("boot.bin")});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_THAT(r.output, HasSubstr("mkbootimage: warning: " + at("short.lzma") +
                                  ": the stream's end marker comes after 3 of the 4096 bytes the header states"));
  // The summary still gives the 4096 bytes the header states, not the 3 that are unpacked, and the
  // image carries the stream unaltered.
  EXPECT_THAT(r.output, HasSubstr(expected_summary(early_end_stream(), "4096 (0x00001000)")));
  EXPECT_EQ(file_bytes::read(at("boot.bin")), bootimage::build_boot_image(early_end_stream()).bytes);
}

// MatchesRegex has to match the whole output, so nothing may come before or after these two lines.
// The numbers are left open, and a new release does not break the test.
TEST_F(Mkbootimage, VersionNamesTheProjectAndTheSdkRelease) {
  const bootimage::ToolResult r = mkbootimage({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.output, testing::MatchesRegex("mkbootimage \\(Kavrune kernel loader\\) [0-9]+\\.[0-9]+\\.[0-9]+\n"
                                              "the loader's decoder: LZMA SDK .+\n"));
}

// Checks the usage line and the load instructions alone, so that the option descriptions can be
// reworded freely. No input or output is needed for --help to end with status 0.
TEST_F(Mkbootimage, HelpSaysWhatToPutOnTheBoard) {
  const bootimage::ToolResult r = mkbootimage({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.output, HasSubstr("Usage: mkbootimage [options] KERNEL (-o BOOT.elf | --raw BOOT.bin)...\n"));
  EXPECT_THAT(r.output, HasSubstr("What to put on the board: the boot monitor loads the boot image at 0x80001000\n"
                                  "and jumps to its first byte."));
}

// ---- Bad inputs and command lines ----

struct BadCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores.
  const char* name;
  // A plain function pointer, so the lambdas in the table can capture nothing; the directory is
  // all they get. It runs before the snapshot of the files is taken.
  void (*setup)(const bootimage::TempDir& dir);  // makes the input files
  // Only a leading \"@\" is replaced, and the rest is joined on as it stands: \"@./kernel.bin\"
  // becomes the directory, a slash and ./kernel.bin, which keeps the odd spelling for the tool to
  // see. Arguments such as /dev/null pass through unchanged.
  std::vector<std::string> args;                // "@name" stands for the file name in the test's directory
  // A message compared whole also rules out any further output. For status 2 the table leaves out
  // the closing hint, which the test adds.
  std::string message;  // the whole output, or a part of it when it does not start with "mkbootimage: ";
                        // "@" stands for the test's directory
  int status;
  // Set where the refusal comes from a permission bit; the test is skipped for root.
  bool needs_permissions = false;               // meaningless for root, who may read and write anything
};

// For cases that need an empty directory, because the input is absent or not named at all.
void no_files(const bootimage::TempDir&) {}

// Used where the kernel is fine and the fault lies in the outputs or the command line, so that no
// other refusal can come first.
void good_kernel(const bootimage::TempDir& d) { file_bytes::write(d.file("kernel.bin"), mkimage_test::test_kernel()); }
void good_stream(const bootimage::TempDir& d) { file_bytes::write(d.file("kernel.lzma"), packed_test_kernel()); }

// Must stay above kBadCases: with_outputs reads it while that table is initialised, and objects in
// one source file are initialised in the order they are defined.
const std::vector<std::string> kOutputs = {"-o", "@boot.elf", "--raw", "@boot.bin"};

// Appends both outputs, so a refusal in such a case is checked against two files that must not
// appear.
std::vector<std::string> with_outputs(std::vector<std::string> args) {
  args.insert(args.end(), kOutputs.begin(), kOutputs.end());
  return args;
}

// The advice several stream refusals end with. It is a char array, so the messages start from a
// std::string to make + join them.
const char kPackRaw[] = "give the raw kernel image without --stream, and mkbootimage packs it with its size stated";

// A file that starts with `magic`, followed by zeros, as kernel.bin or as the given name.
void write_with_magic(const bootimage::TempDir& d, std::vector<uint8_t> magic, const std::string& name = "kernel.bin") {
  // A magic shorter than 64 bytes is filled up with zeros. Since zeros alone pass as the start of
  // a raw kernel, the refusal can only come from the magic.
  magic.resize(64, 0);
  file_bytes::write(d.file(name), magic);
}

// The ELF magic followed by 32-bit class, little-endian data and version 1, the same bytes that
// open the wrapper this tool writes.
const std::vector<uint8_t> kElfMagic = {0x7F, 'E', 'L', 'F', 1, 1, 1};

// Each row makes its files, runs one command and expects one message. Status 1 is for inputs and
// outputs that are refused, status 2 for a command line that is wrong in itself. Rows are
// independent, since each gets a directory of its own.
const BadCase kBadCases[] = {
    // The input file.
    {"MissingInput", no_files, with_outputs({"@absent.bin"}),
     "mkbootimage: cannot read @/absent.bin: No such file or directory\n", 1},
    {"InputIsADirectory", [](const bootimage::TempDir& d) { mkdir(d.file("kernel.bin").c_str(), 0755); },
     with_outputs({"@kernel.bin"}), "mkbootimage: cannot read @/kernel.bin: it is a directory, not a file\n", 1},
    {"UnreadableInput",
     [](const bootimage::TempDir& d) {
       // The file is a good kernel, so the removed read permission is the one thing that can stop
       // the command.
       good_kernel(d);
       chmod(d.file("kernel.bin").c_str(), 0);
     },
     with_outputs({"@kernel.bin"}), "mkbootimage: cannot read @/kernel.bin: Permission denied\n", 1, true},
    {"InputIsAFifo", [](const bootimage::TempDir& d) { ASSERT_EQ(mkfifo(d.file("kernel.bin").c_str(), 0644), 0); },
     with_outputs({"@kernel.bin"}), "mkbootimage: cannot read @/kernel.bin: it is not a regular file\n", 1},
    {"EmptyKernel", [](const bootimage::TempDir& d) { file_bytes::write(d.file("kernel.bin"), {}); },
     with_outputs({"@kernel.bin"}), "mkbootimage: cannot read @/kernel.bin: the file is empty\n", 1},
    {"EmptyStream", [](const bootimage::TempDir& d) { file_bytes::write(d.file("kernel.lzma"), {}); },
     with_outputs({"--stream", "@kernel.lzma"}), "mkbootimage: cannot read @/kernel.lzma: the file is empty\n", 1},
    {"KernelTooLong",
     [](const bootimage::TempDir& d) {
       // One byte, then a hole up to 0x01FFF000 + 1 = 33550337 bytes. The file is one byte over
       // the limit yet takes almost no disk space or time.
       file_bytes::write(d.file("kernel.bin"), {1});
       ASSERT_EQ(truncate(d.file("kernel.bin").c_str(), off_t(kImageLimit + 1)), 0);
     },
     with_outputs({"@kernel.bin"}),
     "mkbootimage: @/kernel.bin: the kernel is 33550337 (0x01FFF001) bytes; from 0x80001000 it would reach past "
     "the loader's link address 0x82000000: at most 0x01FFF000 bytes fit\n",
     1},

    // Kernels that are files of another kind.
    {"KernelIsAnElfFile", [](const bootimage::TempDir& d) { write_with_magic(d, kElfMagic, "vmlinux"); },
     with_outputs({"@vmlinux"}),
     "mkbootimage: @/vmlinux: it is an ELF file (such as vmlinux), not a raw kernel image; the loader boots the raw "
     "bytes: make them with `mipsel-linux-gnu-objcopy -O binary @/vmlinux @/vmlinux.bin` and give @/vmlinux.bin\n",
     1},
    {"KernelIsGzip", [](const bootimage::TempDir& d) { write_with_magic(d, {0x1F, 0x8B, 0x08}, "vmlinux.gz"); },
     with_outputs({"@vmlinux.gz"}),
     "mkbootimage: @/vmlinux.gz: it is a gzip file, not a raw kernel image; the loader boots raw bytes: unpack it "
     "first (`gunzip -c @/vmlinux.gz > @/vmlinux`) and give @/vmlinux\n",
     1},
    {"KernelIsXz", [](const bootimage::TempDir& d) { write_with_magic(d, {0xFD, '7', 'z', 'X', 'Z', 0}); },
     with_outputs({"@kernel.bin"}), "it is an xz file, not a raw kernel image; the loader boots raw bytes: unpack "
     "it first (`unxz -c @/kernel.bin > @/kernel.bin.raw`) and give @/kernel.bin.raw", 1},
    {"KernelIsBzip2", [](const bootimage::TempDir& d) { write_with_magic(d, {'B', 'Z', 'h', '9'}); },
     with_outputs({"@kernel.bin"}), "@/kernel.bin: it is a bzip2 file, not a raw kernel image", 1},
    {"KernelIsZstd", [](const bootimage::TempDir& d) { write_with_magic(d, {0x28, 0xB5, 0x2F, 0xFD}); },
     with_outputs({"@kernel.bin"}), "@/kernel.bin: it is a zstd file, not a raw kernel image", 1},
    {"KernelIsLz4Frame", [](const bootimage::TempDir& d) { write_with_magic(d, {0x04, 0x22, 0x4D, 0x18}); },
     with_outputs({"@kernel.bin"}), "@/kernel.bin: it is an lz4 file, not a raw kernel image", 1},
    {"KernelIsLz4Legacy", [](const bootimage::TempDir& d) { write_with_magic(d, {0x02, 0x21, 0x4C, 0x18}); },
     with_outputs({"@kernel.bin"}), "@/kernel.bin: it is an lz4 file, not a raw kernel image", 1},
    {"KernelIsAUImage", [](const bootimage::TempDir& d) { write_with_magic(d, {0x27, 0x05, 0x19, 0x56}); },
     with_outputs({"@kernel.bin"}), "@/kernel.bin: it is a U-Boot image (uImage: a 64-byte header", 1},
    {"KernelIsAnLzmaStream", [](const bootimage::TempDir& d) { file_bytes::write(d.file("kernel.lzma"), packed_test_kernel()); },
     with_outputs({"@kernel.lzma"}),
     "mkbootimage: @/kernel.lzma: it starts with the 13-byte header of an LZMA stream (lc 0, lp 0, pb 2, dictionary "
     "0x02000000, unpacked size 4096), not with a raw kernel's first instruction; give it with --stream, or unpack "
     "it (`unlzma -c @/kernel.lzma > @/kernel`) and give the raw image\n",
     1},
    {"KernelIsAnLzmaStreamOfUnknownSize",
     [](const bootimage::TempDir& d) { file_bytes::write(d.file("kernel.bin"), unknown_size_stream(d)); },
     with_outputs({"@kernel.bin"}), "dictionary 0x00800000, unpacked size not stated), not with a raw kernel's", 1},

    // Streams that are files of another kind, or would not unpack at boot.
    {"StreamIsAnElfFile", [](const bootimage::TempDir& d) { write_with_magic(d, kElfMagic, "vmlinux"); },
     with_outputs({"--stream", "@vmlinux"}),
     "mkbootimage: @/vmlinux: it is an ELF file, not an LZMA stream of the 13-byte-header kind; --stream takes such "
     "a stream as it is (as `lzma_alone e` writes it); for a kernel in another form, make the raw kernel image from "
     "it and give that without --stream\n",
     1},
    {"StreamIsGzip", [](const bootimage::TempDir& d) { write_with_magic(d, {0x1F, 0x8B, 0x08}, "kernel.lzma"); },
     with_outputs({"--stream", "@kernel.lzma"}), "@/kernel.lzma: it is a gzip file, not an LZMA stream", 1},
    {"StreamCutShort",
     [](const bootimage::TempDir& d) {
       // Half of a good stream keeps its header whole, so the header checks pass and the cut is
       // found only by decoding. How many bytes come out first depends on the encoder, so the
       // message is expected only up to that number.
       const std::vector<uint8_t>& s = packed_test_kernel();
       file_bytes::write(d.file("kernel.lzma"), std::vector<uint8_t>(s.begin(), s.begin() + long(s.size() / 2)));
     },
     with_outputs({"--stream", "@kernel.lzma"}),
     "@/kernel.lzma: the stream would fail to unpack at boot: the loader's decoder stops with its data error after ",
     1},
    {"StreamWithAMatchBeforeItsStart",
     [](const bootimage::TempDir& d) {
       file_bytes::write(d.file("kernel.lzma"), crafted_stream(64, [](lzma_craft::SymbolWriter& w) {
                           // Six bytes come out of these literals, which is the 6 in the expected
                           // message.
                           w.literals("kernel");
                           // The match reaches back 7 bytes where only 6 exist, so the decoder
                           // must stop with its data error before it copies anything.
                           w.match(7, 2);
                         }));
     },
     with_outputs({"--stream", "@kernel.lzma"}),
     "mkbootimage: @/kernel.lzma: the stream would fail to unpack at boot: the loader's decoder stops with its data "
     "error after 6 of the 64 bytes the header states (the stream is cut short or damaged), and the board halts; "
     "give the whole stream, as the encoder wrote it, or the raw kernel image without --stream\n",
     1},
    {"StreamEndsEarly", [](const bootimage::TempDir& d) { file_bytes::write(d.file("kernel.lzma"), early_end_stream()); },
     with_outputs({"--stream", "@kernel.lzma"}),
     "mkbootimage: @/kernel.lzma: the stream's end marker comes after 3 of the 4096 bytes the header states: the "
     "loader unpacks only those and starts a kernel whose remaining 4093 bytes hold whatever memory held; give a "
     "stream that states its true size (or the raw kernel image without --stream), or --allow-early-end if that is "
     "what you want\n",
     1},

    // One-byte edits of a good stream, and a stream of the unknown-size form.
    {"StreamCutInItsHeader",
     [](const bootimage::TempDir& d) {
       // 12 bytes are one fewer than the header has, so the last byte of the size field is absent
       // and the size cannot be read.
       const std::vector<uint8_t>& s = packed_test_kernel();
       file_bytes::write(d.file("kernel.lzma"), std::vector<uint8_t>(s.begin(), s.begin() + 12));
     },
     with_outputs({"--stream", "@kernel.lzma"}),
     std::string("mkbootimage: @/kernel.lzma: the LZMA stream is 12 bytes long, shorter than its 13-byte header; ") +
         kPackRaw + "\n",
     1},
    {"PropertiesByte225", [](const bootimage::TempDir& d) { file_bytes::write(d.file("kernel.lzma"), edited_stream(0, 225)); },
     with_outputs({"--stream", "@kernel.lzma"}),
     std::string("mkbootimage: @/kernel.lzma: the LZMA stream's properties byte is 225, but (pb * 5 + lp) * 9 + "
                 "lc is at most 224: this is no LZMA stream with a 13-byte header; ") +
         kPackRaw + "\n",
     1},
    {"PropertiesByte255", [](const bootimage::TempDir& d) { file_bytes::write(d.file("kernel.lzma"), edited_stream(0, 255)); },
     with_outputs({"--stream", "@kernel.lzma"}), "the LZMA stream's properties byte is 255, but", 1},
    {"SizeZero", [](const bootimage::TempDir& d) { file_bytes::write(d.file("kernel.lzma"), edited_stream(6, 0)); },
     with_outputs({"--stream", "@kernel.lzma"}),
     std::string("mkbootimage: @/kernel.lzma: the LZMA stream states an unpacked size of 0: it holds no kernel; ") +
         kPackRaw + "\n",
     1},
    {"SizeUnknown",
     [](const bootimage::TempDir& d) { file_bytes::write(d.file("kernel.lzma"), unknown_size_stream(d)); },
     with_outputs({"--stream", "@kernel.lzma"}),
     std::string("mkbootimage: @/kernel.lzma: the LZMA stream does not state the kernel's size (all 64 bits of the "
                 "size are set: the unknown-size form that `xz --format=lzma` writes), and the loader needs it; ") +
         kPackRaw + "\n",
     1},
    {"SizeHighWordNotZero",
     [](const bootimage::TempDir& d) { file_bytes::write(d.file("kernel.lzma"), edited_stream(9, 1)); },
     with_outputs({"--stream", "@kernel.lzma"}),
     std::string("mkbootimage: @/kernel.lzma: the LZMA stream states an unpacked size of 0x100001000: its high "
                 "word is not zero, and the loader reads the low word only; the stream is damaged or no LZMA "
                 "stream; ") +
         kPackRaw + "\n",
     1},
    {"SizeAboveTheLimit", [](const bootimage::TempDir& d) { file_bytes::write(d.file("kernel.lzma"), edited_stream(8, 2)); },
     with_outputs({"--stream", "@kernel.lzma"}),
     "mkbootimage: @/kernel.lzma: the LZMA stream states an unpacked size of 33558528 (0x02001000) bytes: "
     "unpacked at 0x80001000 the kernel would reach past the loader's link address 0x82000000; it must be at "
     "most 0x01FFF000 bytes\n",
     1},
    {"ImageOneByteTooLong",
     [](const bootimage::TempDir& d) {
       // One byte more than TakesAnImageOfExactlyTheLimit allows. The message goes on with the
       // loader's length, which changes with its code, so only the text up to there is expected.
       write_long_stream(d.file("kernel.lzma"), kImageLimit - bootimage::loader_length() + 1);
     },
     with_outputs({"--stream", "@kernel.lzma"}),
     "the boot image would be 33550337 bytes (the loader ", 1},

    // The outputs.
    {"OutputIsADirectory",
     [](const bootimage::TempDir& d) {
       // A good stream, so that the command gets as far as looking at its outputs. The directory
       // in the place of boot.elf is part of the snapshot and must still be there afterwards.
       good_stream(d);
       mkdir(d.file("boot.elf").c_str(), 0755);
     },
     with_outputs({"--stream", "@kernel.lzma"}), "mkbootimage: cannot write @/boot.elf: it is a directory\n", 1},
    {"OutputIsADevice", good_stream, {"--stream", "@kernel.lzma", "-o", "/dev/null"},
     "mkbootimage: cannot write /dev/null: it is not a regular file\n", 1},
    {"OutputDirectoryMissing", good_kernel, {"@kernel.bin", "-o", "@none/boot.elf"},
     "mkbootimage: cannot write @/none/boot.elf: cannot create a file in @/none: No such file or directory\n", 1},
    {"OutputInsideAFile", good_stream, {"--stream", "@kernel.lzma", "-o", "@kernel.lzma/boot.elf"},
     "mkbootimage: cannot write @/kernel.lzma/boot.elf: cannot create a file in @/kernel.lzma: Not a directory\n",
     1},
    {"SecondOutputUnwritable", good_stream,
     {"--stream", "@kernel.lzma", "-o", "@boot.elf", "--raw", "@none/boot.bin"},
     "mkbootimage: cannot write @/none/boot.bin: cannot create a file in @/none: No such file or directory\n", 1},
    {"OutputDirectoryReadOnly",
     [](const bootimage::TempDir& d) {
       // Mode 0555 lets the directory be entered and listed but no file be created in it, which is
       // the step the message names.
       mkdir(d.file("out").c_str(), 0555);
       good_stream(d);
     },
     {"--stream", "@kernel.lzma", "-o", "@out/boot.elf"},
     "mkbootimage: cannot write @/out/boot.elf: cannot create a file in @/out: Permission denied\n", 1, true},

    {"OutputInAPseudoFilesystem", good_kernel, {"@kernel.bin", "-o", "/proc/boot.elf"},
     "cannot write /proc/boot.elf: cannot create a file in /proc: ", 1},

    // Outputs that are the input file, or one file by two names.
    {"OutputIsTheInput", good_kernel, {"@kernel.bin", "-o", "@kernel.bin"},
     "mkbootimage: cannot write @/kernel.bin: it is the input file @/kernel.bin, and writing the output would "
     "destroy the input; give -o a name of its own\n",
     1},
    {"RawOutputIsTheStream", good_stream, {"--stream", "@kernel.lzma", "-o", "@boot.elf", "--raw", "@kernel.lzma"},
     "mkbootimage: cannot write @/kernel.lzma: it is the input file @/kernel.lzma, and writing the output would "
     "destroy the input; give --raw a name of its own\n",
     1},
    {"OutputIsTheInputSpeltOtherwise", good_kernel, {"@kernel.bin", "--raw", "@./kernel.bin"},
     "mkbootimage: cannot write @/./kernel.bin: it is the input file @/kernel.bin by another name, and writing the "
     "output would destroy the input; give --raw a name of its own\n",
     1},
    {"OutputIsTheInputThroughAnotherDirectory",
     [](const bootimage::TempDir& d) {
       // The sub directory has to exist, because the system resolves sub/../kernel.bin by going
       // through it.
       good_kernel(d);
       mkdir(d.file("sub").c_str(), 0755);
     },
     {"@sub/../kernel.bin", "-o", "@kernel.bin"},
     "cannot write @/kernel.bin: it is the input file @/sub/../kernel.bin by another name", 1},
    {"OutputIsAHardLinkToTheInput",
     [](const bootimage::TempDir& d) {
       // Both names lead to one inode, and neither path hints at the other. Comparing path text
       // would miss this, so the case needs a comparison of the files themselves.
       good_kernel(d);
       ASSERT_EQ(link(d.file("kernel.bin").c_str(), d.file("boot.elf").c_str()), 0);
     },
     with_outputs({"@kernel.bin"}),
     "mkbootimage: cannot write @/boot.elf: it is the input file @/kernel.bin by another name, and writing the "
     "output would destroy the input; give -o a name of its own\n",
     1},
    {"OutputIsASymbolicLinkToTheInput",
     [](const bootimage::TempDir& d) {
       // The link's target is relative and is resolved from the directory the link lies in, so it
       // leads to the stream next to it.
       good_stream(d);
       ASSERT_EQ(symlink("kernel.lzma", d.file("boot.bin").c_str()), 0);
     },
     with_outputs({"--stream", "@kernel.lzma"}),
     "mkbootimage: cannot write @/boot.bin: it is the input file @/kernel.lzma by another name, and writing the "
     "output would destroy the input; give --raw a name of its own\n",
     1},
    {"OutputsAreHardLinksToOneFile",
     [](const bootimage::TempDir& d) {
       // The kernel is a separate file here, so the refusal concerns the two outputs alone. The
       // old content must also survive, which the comparison of the directory's contents checks.
       good_kernel(d);
       file_bytes::write(d.file("boot.elf"), {'o', 'l', 'd'});
       ASSERT_EQ(link(d.file("boot.elf").c_str(), d.file("boot.bin").c_str()), 0);
     },
     with_outputs({"@kernel.bin"}),
     "mkbootimage: -o and --raw name the same file ('@/boot.elf' and '@/boot.bin' are one file by two names): give "
     "the two outputs different names\n",
     1},

    // The command line.
    {"UnknownOption", good_kernel, with_outputs({"@kernel.bin", "--fast"}),
     "mkbootimage: unknown option --fast\n", 2},
    {"MissingValue", good_kernel, {"@kernel.bin", "-o"}, "mkbootimage: -o wants a value\n", 2},
    {"EmptyValue", good_kernel, {"@kernel.bin", "--raw="}, "mkbootimage: --raw wants a value, not an empty one\n", 2},
    {"NumberNotANumber", good_kernel, with_outputs({"@kernel.bin", "--lc", "x1"}),
     "mkbootimage: --lc wants a number from 0 to 8, not 'x1'\n", 2},
    {"NumberNegative", good_kernel, with_outputs({"@kernel.bin", "--lp=-1"}),
     "mkbootimage: --lp wants a number from 0 to 4, not '-1'\n", 2},
    {"NumberTooLarge", good_kernel, with_outputs({"@kernel.bin", "--pb", "5"}),
     "mkbootimage: --pb wants a number from 0 to 4, not 5\n", 2},
    {"DictionaryTooSmall", good_kernel, with_outputs({"@kernel.bin", "--dict-bits", "11"}),
     "mkbootimage: --dict-bits wants a number from 12 to 30, not 11\n", 2},
    {"FlagWithAValue", good_stream, with_outputs({"@kernel.lzma", "--stream=yes"}),
     "mkbootimage: --stream takes no value\n", 2},
    {"OptionTwice", good_kernel, with_outputs({"@kernel.bin", "--output", "@other.elf"}),
     "mkbootimage: -o is given twice\n", 2},
    {"NoInput", no_files, kOutputs, "mkbootimage: no input file given\n", 2},
    {"TwoInputs", good_kernel, with_outputs({"@kernel.bin", "@kernel.bin"}),
     "mkbootimage: one input file only, not '@/kernel.bin' and '@/kernel.bin'\n", 2},
    {"NoOutput", good_kernel, {"@kernel.bin"}, "mkbootimage: no output given: use -o FILE, --raw FILE or both\n", 2},
    {"SameOutputTwice", good_kernel, {"@kernel.bin", "-o", "@boot", "--raw", "@boot"},
     "mkbootimage: -o and --raw name the same file ('@/boot' and '@/boot'): give the two outputs different names\n", 2},
    {"SameOutputByTwoNames", good_kernel, {"@kernel.bin", "-o", "@boot", "--raw", "@./boot"},
     "mkbootimage: -o and --raw name the same file ('@/boot' and '@/./boot'): give the two outputs different names\n",
     2},
    {"AllowEarlyEndWithoutAStream", good_kernel, with_outputs({"@kernel.bin", "--allow-early-end"}),
     "mkbootimage: --allow-early-end is for --stream: a kernel packed here always unpacks whole\n", 2},
    {"PackingOptionWithAStream", good_stream, with_outputs({"--stream", "@kernel.lzma", "--lc", "3"}),
     "mkbootimage: --lc is for packing a raw kernel; with --stream the stream is used as it is\n", 2},
};

// Without this GoogleTest would describe a failed case by dumping the bytes of the structure.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// Unlike the arguments, where a leading \"@\" counts, a message has each \"@\" replaced, since it
// may name several files. With /tmp/x as the directory, \"@/boot.elf\" becomes /tmp/x/boot.elf.
std::string in_dir(const std::string& text, const std::string& dir) {
  std::string out;
  // Both sides of ?: must have one type, hence the one-character string.
  for (char c : text) out += c == '@' ? dir : std::string(1, c);
  return out;
}

// Every name below the directory with the bytes of the regular files
// (through no symbolic link): a refusal leaves each file as it was.
std::map<std::string, std::vector<uint8_t>> contents_in(const std::string& directory) {
  // Keyed by name, so comparing two of these maps finds files added, removed or changed in one
  // step.
  std::map<std::string, std::vector<uint8_t>> contents;
  for (const std::string& name : files_in(directory)) {
    struct stat info;
    const std::string path = directory + "/" + name;
    // The order matters: lstat does not follow a symbolic link, S_ISREG then rules out links,
    // directories and the FIFO, whose reading would block, and access rules out the file with mode
    // 0, whose reading would fail.
    const bool regular = lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
    // Whatever cannot be read is entered with no bytes, so for it the comparison covers the name
    // alone.
    contents[name] = regular ? file_bytes::read(path) : std::vector<uint8_t>{};
  }
  return contents;
}

class MkbootimageRefuses : public testing::TestWithParam<BadCase> {};

// Control runs from the case's setup through a snapshot and the command to the checks of status,
// message and files. The table holds all that differs between cases.
TEST_P(MkbootimageRefuses, WithItsMessageAndNoFileLeft) {
  const BadCase& c = GetParam();
  // Comes before the setup because root passes the permission checks: the command would succeed
  // and the case would fail for no fault of the tool.
  if (c.needs_permissions && geteuid() == 0) GTEST_SKIP() << "root may read and write anything";
  bootimage::TempDir dir;
  c.setup(dir);
  // Taken after the setup and before the command, so the input files count as present and whatever
  // differs later is the command's doing.
  const std::map<std::string, std::vector<uint8_t>> before = contents_in(dir.path());

  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(a[0] == '@' ? dir.file(a.substr(1)) : a);
  const bootimage::ToolResult r = mkbootimage(args);

  EXPECT_EQ(r.status, c.status);
  // Replaced with the same directory the arguments got, because the tool prints paths as they were
  // given to it.
  std::string message = in_dir(c.message, dir.path());
  if (c.status == 2) message += "Try 'mkbootimage --help'.\n";  // after every command-line error
  // 13 is the length of \"mkbootimage: \". A message with that start is compared with the whole
  // output; the others leave out the beginning, or an end that varies, and are searched for inside
  // it.
  if (message.compare(0, 13, "mkbootimage: ") == 0)
    EXPECT_EQ(r.output, message);
  else
    EXPECT_THAT(r.output, HasSubstr(message));
  // The full phrase is needed: the refusal of --lc with --stream itself contains the words
  // \"packing a raw kernel\", so a search for \"packing\" alone would fail there.
  EXPECT_THAT(r.output, testing::Not(HasSubstr("packing the kernel")));  // every check comes before the long part
  // Covers both promises at once: no output or temporary file has appeared, and inputs and older
  // outputs keep their bytes.
  EXPECT_EQ(contents_in(dir.path()), before);
}

// Uses the case's name in place of an index, so a single case can be picked with a filter and
// keeps its name when rows are added.
INSTANTIATE_TEST_SUITE_P(Cases, MkbootimageRefuses, testing::ValuesIn(kBadCases),
                         [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
