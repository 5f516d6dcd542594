// The ELF wrapper's layout, byte for byte: every fixed field once, for one
// image length, and the fields that follow from the length for a table of
// lengths (0, 1, 2 and 3 more than a multiple of 4, and a large one).
#include "mkimage/elf_wrapper.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/mkimage/test_files.h"

namespace {

using bootimage::make_elf_wrapper;
using mkimage_test::le16;
using mkimage_test::le32;

// An image whose every byte is non-zero, so padding shows.
std::vector<uint8_t> image_of_length(size_t length) {
  std::vector<uint8_t> image(length);
  for (size_t i = 0; i < length; i++) image[i] = uint8_t(1 + i % 251);
  return image;
}

std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, size_t offset, size_t size) {
  return {bytes.begin() + long(offset), bytes.begin() + long(offset + size)};
}

bool all_zero(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
  for (size_t i = from; i < to; i++)
    if (bytes[i] != 0) return false;
  return true;
}

// The wrapper of a 0x2F8D-byte image: .symtab at 0x3F90, .strtab at 0x3FF0,
// .shstrtab at 0x4041, section headers at 0x4064.
constexpr uint32_t kLength = 0x2F8D;

const uint8_t kElfHeader[52] = {
    0x7F, 'E', 'L', 'F', 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // e_ident
    0x02, 0x00,                                                // e_type: executable
    0x08, 0x00,                                                // e_machine: MIPS
    0x01, 0x00, 0x00, 0x00,                                    // e_version
    0x00, 0x10, 0x00, 0x80,                                    // e_entry 0x80001000
    0x34, 0x00, 0x00, 0x00,                                    // e_phoff 52
    0x64, 0x40, 0x00, 0x00,                                    // e_shoff 0x4064
    0x00, 0x00, 0x00, 0x00,                                    // e_flags
    0x34, 0x00,                                                // e_ehsize 52
    0x20, 0x00,                                                // e_phentsize 32
    0x01, 0x00,                                                // e_phnum 1
    0x28, 0x00,                                                // e_shentsize 40
    0x05, 0x00,                                                // e_shnum 5
    0x04, 0x00,                                                // e_shstrndx 4
};

// p_type, p_offset, p_vaddr, p_paddr, p_filesz, p_memsz, p_flags, p_align
const uint32_t kProgramHeader[8] = {1, 0x1000, 0x80001000, 0x80001000, kLength, kLength, 5, 0x1000};

struct SymbolFields {
  uint32_t name, value, size;
  uint8_t info, other;
  uint16_t shndx;
};
const SymbolFields kSymbols[6] = {
    {0, 0, 0, 0x00, 0, 0},
    {0, 0x80001000, 0, 0x03, 0, 1},            // the section .text
    {1, 0x80001000, 0, 0x10, 0, 1},            // startup
    {9, kLength, 0, 0x10, 0, 0xFFF1},          // _binary_loader_bin_size, absolute
    {33, 0x80001000, 0, 0x10, 0, 1},           // _binary_loader_bin_start
    {58, 0x80001000 + kLength, 0, 0x10, 0, 1}, // _binary_loader_bin_end
};

const char kStrtab[81] = "\0startup\0_binary_loader_bin_size\0_binary_loader_bin_start\0_binary_loader_bin_end";
const char kShstrtab[33] = "\0.symtab\0.strtab\0.shstrtab\0.text";

// name, type, flags, addr, offset, size, link, info, addralign, entsize
const uint32_t kSectionHeaders[5][10] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {27, 1, 6, 0x80001000, 0x1000, kLength, 0, 0, 1, 0},  // .text
    {1, 2, 0, 0, 0x3F90, 96, 3, 2, 4, 16},                // .symtab
    {9, 3, 0, 0, 0x3FF0, 81, 0, 0, 1, 0},                 // .strtab
    {17, 3, 0, 0, 0x4041, 33, 0, 0, 1, 0},                // .shstrtab
};

TEST(ElfWrapper, EveryFieldOfEveryHeaderAndTable) {
  const std::vector<uint8_t> image = image_of_length(kLength);
  const std::vector<uint8_t> file = make_elf_wrapper(image);
  ASSERT_EQ(file.size(), 0x412Cu);

  EXPECT_EQ(slice(file, 0, 52), std::vector<uint8_t>(kElfHeader, kElfHeader + 52));
  for (int i = 0; i < 8; i++) EXPECT_EQ(le32(file, 0x34 + 4 * i), kProgramHeader[i]) << "field " << i;
  EXPECT_TRUE(all_zero(file, 0x54, 0x1000));
  EXPECT_EQ(slice(file, 0x1000, kLength), image);
  EXPECT_TRUE(all_zero(file, 0x1000 + kLength, 0x3F90));

  for (int i = 0; i < 6; i++) {
    const size_t o = 0x3F90 + 16 * i;
    const SymbolFields& s = kSymbols[i];
    EXPECT_EQ(le32(file, o), s.name) << "symbol " << i;
    EXPECT_EQ(le32(file, o + 4), s.value) << "symbol " << i;
    EXPECT_EQ(le32(file, o + 8), s.size) << "symbol " << i;
    EXPECT_EQ(file[o + 12], s.info) << "symbol " << i;
    EXPECT_EQ(file[o + 13], s.other) << "symbol " << i;
    EXPECT_EQ(le16(file, o + 14), s.shndx) << "symbol " << i;
  }
  EXPECT_EQ(slice(file, 0x3FF0, 81), std::vector<uint8_t>(kStrtab, kStrtab + 81));
  EXPECT_EQ(slice(file, 0x4041, 33), std::vector<uint8_t>(kShstrtab, kShstrtab + 33));
  EXPECT_TRUE(all_zero(file, 0x4062, 0x4064));
  for (int i = 0; i < 5; i++)
    for (int f = 0; f < 10; f++)
      EXPECT_EQ(le32(file, 0x4064 + 40 * i + 4 * f), kSectionHeaders[i][f]) << "section " << i << " field " << f;
}

// Where the tables land for an image length, and how long the file is.
struct Layout {
  uint32_t length, symtab, strtab, shstrtab, section_headers, file_length;
};

const Layout kLayouts[] = {
    {0x2F8C, 0x3F8C, 0x3FEC, 0x403D, 0x4060, 0x4128},      // a multiple of 4
    {0x2F8D, 0x3F90, 0x3FF0, 0x4041, 0x4064, 0x412C},      // 1 more
    {0x0FFE, 0x2000, 0x2060, 0x20B1, 0x20D4, 0x219C},      // 2 more
    {0x0003, 0x1004, 0x1064, 0x10B5, 0x10D8, 0x11A0},      // 3 more
    {0x7E5A1A, 0x7E6A1C, 0x7E6A7C, 0x7E6ACD, 0x7E6AF0, 8285112},
};

void PrintTo(const Layout& l, std::ostream* os) { *os << "image length " << l.length; }

class ElfWrapperLayout : public testing::TestWithParam<Layout> {};

TEST_P(ElfWrapperLayout, FieldsThatFollowFromTheImageLength) {
  const Layout& l = GetParam();
  const std::vector<uint8_t> image = image_of_length(l.length);
  const std::vector<uint8_t> file = make_elf_wrapper(image);

  ASSERT_EQ(file.size(), l.file_length);
  EXPECT_EQ(le32(file, 32), l.section_headers);  // e_shoff
  EXPECT_EQ(le32(file, 0x34 + 16), l.length);    // p_filesz
  EXPECT_EQ(le32(file, 0x34 + 20), l.length);    // p_memsz

  EXPECT_EQ(slice(file, 0x1000, l.length), image);
  EXPECT_TRUE(all_zero(file, 0x1000 + l.length, l.symtab));

  EXPECT_EQ(le32(file, l.symtab + 3 * 16 + 4), l.length);               // _binary_loader_bin_size
  EXPECT_EQ(le32(file, l.symtab + 5 * 16 + 4), 0x80001000 + l.length);  // _binary_loader_bin_end
  EXPECT_EQ(slice(file, l.strtab, 81), std::vector<uint8_t>(kStrtab, kStrtab + 81));
  EXPECT_EQ(slice(file, l.shstrtab, 33), std::vector<uint8_t>(kShstrtab, kShstrtab + 33));
  EXPECT_TRUE(all_zero(file, l.shstrtab + 33, l.section_headers));

  const uint32_t sh = l.section_headers;
  EXPECT_EQ(le32(file, sh + 40 * 1 + 20), l.length);  // .text size
  EXPECT_EQ(le32(file, sh + 40 * 2 + 16), l.symtab);  // .symtab offset
  EXPECT_EQ(le32(file, sh + 40 * 3 + 16), l.strtab);  // .strtab offset
  EXPECT_EQ(le32(file, sh + 40 * 4 + 16), l.shstrtab);  // .shstrtab offset
}

INSTANTIATE_TEST_SUITE_P(Lengths, ElfWrapperLayout, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) {
                           char name[32];
                           std::snprintf(name, sizeof name, "Length0x%X", info.param.length);
                           return std::string(name);
                         });

TEST(ElfWrapper, RefusesAnImageThatDoesNotFitBelowTheLinkAddress) {
  EXPECT_NO_THROW(make_elf_wrapper(std::vector<uint8_t>(0x01FFF000)));
  EXPECT_THROW(make_elf_wrapper(std::vector<uint8_t>(0x01FFF001)), std::length_error);
}

}  // namespace
