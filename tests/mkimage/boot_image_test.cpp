// The boot image as the link makes it: the code first with startup at
// offset 0, then the string block (every string at a multiple of 4, the end
// mark first, zero fill only), then the payload stream byte for byte up to
// the last byte.
#include "mkimage/build_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "config/settings.h"
#include "mkimage/run_tool.h"
#include "mkimage/temp_dir.h"
#include "tests/mkimage/test_files.h"

namespace {

using mkimage_test::le32;

struct PlacedString {
  uint32_t offset;  // in the image
  std::string text;
};

uint32_t align4(uint32_t offset) { return (offset + 3) & ~3u; }

// Walks the string block [from, to) of the image: the end mark (a zero word),
// then strings, each at a multiple of 4 and followed by 0..3 zero bytes.
// Records a failure for anything else.
std::vector<PlacedString> walk_strings(const std::vector<uint8_t>& image, uint32_t from, uint32_t to) {
  std::vector<PlacedString> strings;
  EXPECT_EQ(from % 4, 0u);
  EXPECT_EQ(le32(image, from), 0u) << "the end mark must come first";
  uint32_t p = from + 4;
  while (p < to) {
    uint32_t nul = p;
    while (nul < to && image[nul] != 0) nul++;
    if (nul == to) {
      ADD_FAILURE() << "the string at offset " << p << " has no NUL before payload_start";
      break;
    }
    if (nul == p) {
      ADD_FAILURE() << "a zero word at offset " << p << ": more than 3 bytes of fill";
      break;
    }
    strings.push_back({p, std::string(image.begin() + p, image.begin() + nul)});
    const uint32_t next = align4(nul + 1);
    for (uint32_t i = nul + 1; i < next; i++) EXPECT_EQ(image[i], 0) << "fill byte at offset " << i;
    p = next;
  }
  EXPECT_EQ(p, to) << "the string block must end at payload_start";
  return strings;
}

// The strings the loader's object brings, from its .rodata sections.
std::set<std::string> loader_strings() {
  const elf32::File object = elf32::File::read(bootimage::LoaderFiles::located().object);
  std::set<std::string> strings;
  for (const elf32::Section& s : object.sections()) {
    if (s.name.compare(0, 7, ".rodata") != 0) continue;
    std::string current;
    for (uint32_t i = s.offset; i < s.offset + s.size; i++) {
      if (object.bytes()[i] != 0) {
        current += char(object.bytes()[i]);
      } else if (!current.empty()) {
        strings.insert(current);
        current.clear();
      }
    }
  }
  return strings;
}

class BootImageLayout : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    image_ = new bootimage::BootImage(bootimage::build_boot_image(mkimage_test::packed_test_kernel()));
  }
  static void TearDownTestSuite() { delete image_; }

  static uint32_t offset_of(const char* symbol) { return image_->symbol(symbol) - LINK_ADDRESS; }
  static const std::vector<uint8_t>& bytes() { return image_->bytes; }

  static bootimage::BootImage* image_;
};
bootimage::BootImage* BootImageLayout::image_ = nullptr;

TEST_F(BootImageLayout, CodeComesFirstWithStartupAtOffsetZero) {
  EXPECT_EQ(offset_of("startup"), 0u);
  EXPECT_EQ(image_->linked.entry(), uint32_t(LINK_ADDRESS));
  const elf32::Section* text = image_->linked.find_section(".text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->addr, uint32_t(LINK_ADDRESS));
  EXPECT_EQ(text->size, offset_of("code_end"));
  const std::vector<uint8_t>& file = image_->linked.bytes();
  EXPECT_EQ(std::vector<uint8_t>(bytes().begin(), bytes().begin() + text->size),
            std::vector<uint8_t>(file.begin() + text->offset, file.begin() + text->offset + text->size));
}

TEST_F(BootImageLayout, EveryStringAtAMultipleOfFourWithZeroFillOnly) {
  const std::vector<PlacedString> strings = walk_strings(bytes(), offset_of("code_end"), offset_of("payload_start"));
  std::set<std::string> placed;
  for (const PlacedString& s : strings) placed.insert(s.text);
  EXPECT_EQ(placed, loader_strings());
}

TEST_F(BootImageLayout, AStringEndingOneByteBelowAWordIsFollowedDirectly) {
  const uint32_t payload = offset_of("payload_start");
  const std::vector<PlacedString> strings = walk_strings(bytes(), offset_of("code_end"), payload);
  int seen = 0;
  for (size_t i = 0; i < strings.size(); i++) {
    const uint32_t nul = strings[i].offset + uint32_t(strings[i].text.size());
    if (nul % 4 != 3) continue;
    seen++;
    const uint32_t next = i + 1 < strings.size() ? strings[i + 1].offset : payload;
    EXPECT_EQ(next, nul + 1) << '"' << strings[i].text << '"';
  }
  EXPECT_GT(seen, 0) << "no string of the block ends one byte below a word";
}

// The loader's own strings need not end that way, so a stand-in loader with
// one string of three characters (its NUL one byte below a word) goes through
// the real link layout.
TEST(LinkLayout, LastStringEndingOneByteBelowAWordIsFollowedDirectlyByTheStream) {
  bootimage::TempDir dir;
  {
    std::ofstream s(dir.file("loader.s"));
    s << ".set noreorder\n.section .text.startup, \"ax\"\n.globl startup\n"
         "startup: lui $4, %hi(text)\n addiu $4, $4, %lo(text)\n b startup\n nop\n"
         ".section .rodata.end_mark, \"a\"\n.byte 0\n"
         ".section .rodata.str1.4, \"aMS\", @progbits, 1\n.align 2\ntext: .asciz \"abc\"\n";
  }
  bootimage::run_tool_or_throw({MIPSEL_AS, "-EL", "-march=mips32r2", "-o", dir.file("loader.o"), dir.file("loader.s")});
  bootimage::LoaderFiles loader = bootimage::LoaderFiles::located();
  loader.object = dir.file("loader.o");

  const std::vector<uint8_t> stream = {0x5D, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xEE};
  const bootimage::BootImage image = bootimage::link_boot_image(stream, loader);
  const uint32_t code = image.symbol("code_end") - LINK_ADDRESS;
  ASSERT_EQ(code, 16u);
  const std::vector<uint8_t> block_and_stream(image.bytes.begin() + code, image.bytes.end());
  std::vector<uint8_t> expected = {0, 0, 0, 0, 'a', 'b', 'c', 0};
  expected.insert(expected.end(), stream.begin(), stream.end());
  EXPECT_EQ(block_and_stream, expected);
  EXPECT_EQ(image.symbol("payload_start") - LINK_ADDRESS, code + 8);
}

TEST_F(BootImageLayout, ThePayloadStreamRunsFromPayloadStartToTheLastByte) {
  const std::vector<uint8_t>& stream = mkimage_test::packed_test_kernel();
  const uint32_t payload = offset_of("payload_start");
  ASSERT_EQ(bytes().size(), payload + stream.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes().begin() + payload, bytes().end()), stream);
  EXPECT_EQ(offset_of("image_end"), bytes().size());
  EXPECT_EQ(bootimage::loader_length(), payload);
}

// Streams of each length modulo 4 (the packed kernel with 0..3 bytes more):
// the image ends with the stream's last byte, after the same loader.
class BootImageEnd : public testing::TestWithParam<int> {};

TEST_P(BootImageEnd, EndsWithTheStreamsLastByte) {
  std::vector<uint8_t> stream = mkimage_test::packed_test_kernel();
  stream.resize(stream.size() + size_t(GetParam()), 0xA5);
  const bootimage::BootImage image = bootimage::build_boot_image(stream);
  const uint32_t payload = image.symbol("payload_start") - LINK_ADDRESS;
  EXPECT_EQ(payload, bootimage::loader_length());
  ASSERT_EQ(image.bytes.size(), payload + stream.size());
  EXPECT_EQ(std::vector<uint8_t>(image.bytes.begin() + payload, image.bytes.end()), stream);
  EXPECT_EQ(image.symbol("image_end") - LINK_ADDRESS, image.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(ExtraBytes, BootImageEnd, testing::Values(0, 1, 2, 3));

}  // namespace
