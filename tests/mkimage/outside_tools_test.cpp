// Readers that are not ours agree with the ELF wrapper of a real boot image:
// readelf reads it without a warning, objcopy gives the boot image back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "mkimage/build_image.h"
#include "mkimage/elf_wrapper.h"
#include "mkimage/run_tool.h"
#include "mkimage/temp_dir.h"
#include "tests/mkimage/test_files.h"
#include "hostlib/file_bytes.h"

namespace {

using testing::HasSubstr;
using testing::Not;

class OutsideTools : public testing::Test {
 protected:
  // Runs before each test. The image is kept in image_ so that the tests can compare the tools'
  // results with the bytes that went into the wrapper.
  void SetUp() override {
    image_ = bootimage::build_boot_image(mkimage_test::packed_test_kernel()).bytes;
    file_bytes::write(dir_.file("boot.elf"), bootimage::make_elf_wrapper(image_));
  }

  bootimage::TempDir dir_;
  std::vector<uint8_t> image_;
};

TEST_F(OutsideTools, ReadelfReadsTheWrapperWithoutAWarning) {
  // -W keeps readelf from folding long lines or shortening names, so the text below can be matched
  // as it is.
  const bootimage::ToolResult r = bootimage::run_tool({MIPSEL_READELF, "-a", "-W", dir_.file("boot.elf")});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_THAT(r.output, Not(HasSubstr("Warning"))) << r.output;
  EXPECT_THAT(r.output, Not(HasSubstr("warning"))) << r.output;
  EXPECT_THAT(r.output, Not(HasSubstr("Error"))) << r.output;

  char load[128];
  // File size and memory size are both the image's length, so nothing is zero-filled after it. An
  // image of 0x1234 bytes is expected as 0x01234 in both columns.
  std::snprintf(load, sizeof load, "LOAD           0x001000 0x80001000 0x80001000 0x%05zx 0x%05zx R E 0x1000",
                image_.size(), image_.size());
  EXPECT_THAT(r.output, HasSubstr("Number of program headers:         1"));
  EXPECT_THAT(r.output, HasSubstr(load));
  // ELF reserves section 0 as a null entry, so 5 means the four sections named below.
  EXPECT_THAT(r.output, HasSubstr("Number of section headers:         5"));
  for (const char* section : {"] .text ", "] .symtab ", "] .strtab ", "] .shstrtab "})
    EXPECT_THAT(r.output, HasSubstr(section));
  EXPECT_THAT(r.output, HasSubstr("Symbol table '.symtab' contains 6 entries"));
  // The space before and the newline after pin down the whole name at the end of its line.
  for (const char* symbol : {" startup\n", " _binary_loader_bin_size\n", " _binary_loader_bin_start\n",
                             " _binary_loader_bin_end\n"})
    EXPECT_THAT(r.output, HasSubstr(symbol));
}

TEST_F(OutsideTools, ObjcopyGivesTheBootImageBackByteForByte) {
  // "-O binary" writes the loaded contents only, so the ELF headers and symbol tables drop out and
  // the image should remain.
  const bootimage::ToolResult r =
      bootimage::run_tool({MIPSEL_OBJCOPY, "-O", "binary", dir_.file("boot.elf"), dir_.file("boot.bin")});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(file_bytes::read(dir_.file("boot.bin")), image_);
}

}  // namespace
