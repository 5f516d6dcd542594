// The ELF loader places each PT_LOAD segment at its physical address with
// zeros up to its memory size, and refuses files it cannot place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elf32/elf32_file.h"
#include "tests/emuboard/program_run.h"

namespace emuboard_test {
namespace {

using emuboard::StopReason;

// The file is parsed on the first call and then shared by the tests, so a test that wants to
// change bytes has to work on a copy.
const elf32::File& program() {
  static const elf32::File elf = elf32::File::read(PROGRAMS_DIR "/elf_program.elf");
  return elf;
}

// Copies the section's bytes from their place in the file, not from a board. It suits only
// sections with contents there, so .bss is compared with zeros instead.
std::vector<uint8_t> section_bytes(const elf32::File& elf, const std::string& name) {
  const elf32::Section* s = elf.find_section(name);
  if (!s) throw std::runtime_error("no section " + name);
  return {elf.bytes().begin() + s->offset, elf.bytes().begin() + s->offset + s->size};
}

TEST(ElfLoader, PlacesTheSegmentsAndZerosWhatTheFileDoesNotHold) {
  const elf32::File& elf = program();
  const elf32::Section& text = *elf.find_section(".text");
  const elf32::Section& data = *elf.find_section(".data");
  const elf32::Section& bss = *elf.find_section(".bss");
  emuboard::Board board;
  const uint32_t entry = board.load_elf(elf.bytes());

  EXPECT_EQ(entry, elf.symbol("_start"));
  EXPECT_NE(entry, text.addr) << "the entry point comes from the header, not the first segment";
  EXPECT_EQ(board.read(text.addr, text.size), section_bytes(elf, ".text"));
  EXPECT_EQ(board.read(data.addr, data.size), section_bytes(elf, ".data"));
  // RAM nobody wrote reads as 0xA5A5A5A5, as the canaries below show, so zeros here prove that the
  // loader cleared the range.
  EXPECT_EQ(board.read(bss.addr, bss.size), std::vector<uint8_t>(bss.size, 0));
  // Canaries: the pattern right outside each segment.
  for (uint32_t a : {text.addr - 4, text.addr + text.size, data.addr - 4, bss.addr + bss.size})
    EXPECT_EQ(board.read32(a), 0xA5A5A5A5u) << std::hex << a;
}

TEST(ElfLoader, TheProgramRunsFromItsEntry) {
  const elf32::File& elf = program();
  emuboard::Board board;
  const uint32_t entry = board.load_elf(elf.bytes());
  const emuboard::RunResult r = board.boot(entry);
  EXPECT_EQ(r.reason, StopReason::EndlessLoop) << r.detail;
  EXPECT_EQ(r.pc, elf.symbol("spin"));
  // Memory is little-endian: the bytes 44 41 54 41, "DATA" in ASCII, load as 0x41544144.
  EXPECT_EQ(board.reg(T1), 0x41544144u) << "\"DATA\" from the data segment";
  EXPECT_EQ(board.reg(T3), 0u) << "the zeroed bss";
}

struct BadElf {
  const char* name;
  size_t offset;  // of the byte to change
  uint8_t value;
  const char* error;
};

void PrintTo(const BadElf& c, std::ostream* os) { *os << c.name; }

// Offsets into the ELF header and the second program header.
constexpr size_t kPhdr1 = 52 + 32;

class ElfLoaderRefuses : public ::testing::TestWithParam<BadElf> {};

TEST_P(ElfLoaderRefuses, AOneByteEditOfAGoodFile) {
  std::vector<uint8_t> bytes = program().bytes();
  // Byte 28 is the low byte of the program header table's offset. With the table elsewhere, the
  // edits based on kPhdr1 would hit unrelated bytes, so the test stops here.
  ASSERT_EQ(bytes[28], 52) << "program headers right after the ELF header";
  bytes[GetParam().offset] = GetParam().value;
  emuboard::Board board;
  try {
    board.load_elf(bytes);
    // FAIL records the failure and returns; it throws nothing, so the handler below sees only what
    // load_elf throws.
    FAIL() << "loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().error);
  }
}

// In a program header the file offset is at +4, the physical address at +12 and the file size at
// +16. Setting the offset's third byte to 0x10 moves the segment about 1 MiB into the file, past
// its end. Setting the address's top byte to 0x90 gives 0x90020000. A low size byte of 0x70 claims
// at least 112 file bytes for a segment of 96.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElfLoaderRefuses,
    ::testing::Values(
        BadElf{"Magic", 1, 'e', "not an ELF file (no ELF magic)"},
        BadElf{"Class64", 4, 2, "not a 32-bit little-endian ELF file"},
        BadElf{"BigEndian", 5, 2, "not a 32-bit little-endian ELF file"},
        BadElf{"Machine", 18, 3, "not a MIPS ELF file (machine 3)"},
        BadElf{"Relocatable", 16, 1, "not an executable ELF file (type 1)"},
        BadElf{"SegmentBeyondTheFile", kPhdr1 + 4 + 2, 0x10, "ELF file is truncated or a table lies outside it"},
        BadElf{"SegmentOutsideRam", kPhdr1 + 12 + 3, 0x90,
               "ELF segment 1 (96 bytes at 0x90020000) does not lie in RAM"},
        BadElf{"MoreFileThanMemory", kPhdr1 + 16, 0x70, "ELF segment 1 has more file bytes than memory"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace emuboard_test
