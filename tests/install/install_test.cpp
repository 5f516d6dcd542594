// The installed command, away from the build tree: it holds no path into
// the tree, finds its loader files beside itself after its prefix has moved,
// runs the cross tools and lzma_alone from PATH, and makes the same image as
// the build tree's mkbootimage, which boots on the installed emuboard.
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "hostlib/file_bytes.h"
#include "mkimage/run_tool.h"
#include "mkimage/temp_dir.h"
#include "testkernel/host/padding.h"
#include "testkernel/host/report.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class Installed : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new bootimage::TempDir;
    const bootimage::ToolResult r =
        bootimage::run_tool({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", dir_->file("installed")});
    ASSERT_EQ(r.status, 0) << r.output;
    // Moved as a whole: nothing may depend on the prefix it was installed to.
    std::filesystem::rename(dir_->file("installed"), dir_->file("moved"));

    // A PATH with the outside tools and nothing else.
    const std::string tools = dir_->file("tools");
    std::filesystem::create_directory(tools);
    std::filesystem::create_symlink(CROSS_LD, tools + "/" LOADER_CROSS_PREFIX "ld");
    std::filesystem::create_symlink(CROSS_OBJCOPY, tools + "/" LOADER_CROSS_PREFIX "objcopy");
    std::filesystem::create_symlink(LZMA_ALONE, tools + "/lzma_alone");
  }
  static void TearDownTestSuite() { delete dir_; }

  static std::string at(const std::string& name) { return dir_->file(name); }

  // An installed command, run with only the tools' directory on PATH.
  static bootimage::ToolResult run_installed(const std::string& command, std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/bin/env", "PATH=" + at("tools"), at("moved/bin/" + command)});
    return bootimage::run_tool(args);
  }

  static bootimage::TempDir* dir_;
};

bootimage::TempDir* Installed::dir_ = nullptr;

TEST_F(Installed, PutsTheCommandsAndTheLoaderFilesInTheirPlaces) {
  for (const char* file : {"bin/mkbootimage", "bin/emuboard", "lib/kavrune/loader.o", "lib/kavrune/loader.ld"})
    EXPECT_TRUE(std::filesystem::is_regular_file(at("moved/") + file)) << file;
  EXPECT_EQ(access(at("moved/bin/mkbootimage").c_str(), X_OK), 0);
}

TEST_F(Installed, HoldsNoPathIntoTheBuildTree) {
  // The program's constant data, where any path it uses would be (its debug
  // information names the build tree, but the program never reads that).
  const bootimage::ToolResult r = bootimage::run_tool(
      {HOST_OBJCOPY, "-O", "binary", "--only-section=.rodata", at("moved/bin/mkbootimage"), at("rodata")});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string rodata = text(file_bytes::read(at("rodata")));
  EXPECT_THAT(rodata, HasSubstr("lib/kavrune")) << "the constant data are not where they were looked for";
  EXPECT_THAT(rodata, Not(HasSubstr(BUILD_DIR)));
  EXPECT_THAT(rodata, Not(HasSubstr(SOURCE_DIR)));
}

TEST_F(Installed, MakesTheBuildTreesImageAndItBootsToTheKernel) {
  const std::vector<uint8_t> kernel = testkernel::pad_test_kernel(file_bytes::read(BOARD_BUILD_DIR "/testkernel.bin"),
                                                                  256 << 10, {testkernel::FillKind::Sparse, 50});
  file_bytes::write(at("kernel.bin"), kernel);

  const bootimage::ToolResult made =
      run_installed("mkbootimage", {at("kernel.bin"), "-o", at("boot.elf"), "--raw", at("boot.bin")});
  ASSERT_EQ(made.status, 0) << made.output;
  const bootimage::ToolResult reference =
      bootimage::run_tool({MKBOOTIMAGE, at("kernel.bin"), "--raw", at("reference.bin")});
  ASSERT_EQ(reference.status, 0) << reference.output;
  EXPECT_EQ(file_bytes::read(at("boot.bin")), file_bytes::read(at("reference.bin")));

  // The test kernel reports what it was handed and a checksum over itself,
  // then loops: emuboard's status 10.
  const bootimage::ToolResult booted = run_installed(
      "emuboard", {"--a0", "0x00000001", "--a1", "0x87f00000", "--a2", "0x2", "--a3", "0x3", at("boot.elf")});
  EXPECT_EQ(booted.status, 10) << booted.output;
  EXPECT_THAT(booted.output, StartsWith("\n\r\n\rKavrune kernel loader for MIPS based SoC\n\r"
                                        "Written by the Kavrune firmware developers\n\r"
                                        "Decompressing kernel... done!\n\r"
                                        "Starting kernel at 80001000...\n\r\n\rkernel: a0=00000001\n\r"));
  const std::optional<testkernel::KernelReport> report = testkernel::parse_kernel_report(booted.output);
  ASSERT_TRUE(report) << booted.output;
  EXPECT_EQ(report->a[1], 0x87f00000u);
  EXPECT_EQ(report->a[2], 2u);
  EXPECT_EQ(report->a[3], 3u);
  EXPECT_EQ(report->size, kernel.size());
  EXPECT_EQ(report->fnv1a, testkernel::image_checksum(kernel));
}

TEST_F(Installed, LooksForItsLoaderFilesOnlyBesideItself) {
  // A copy of the tree without the loader's object: the build tree's is not
  // taken instead, and the message says where the file belongs.
  std::filesystem::copy(at("moved"), at("broken"), std::filesystem::copy_options::recursive);
  std::filesystem::remove(at("broken/lib/kavrune/loader.o"));
  file_bytes::write(at("small.bin"), {0, 0, 0, 0});
  const bootimage::ToolResult r = bootimage::run_tool({at("broken/bin/mkbootimage"), at("small.bin"), "-o", at("x.elf")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "mkbootimage: the loader's object file " + at("broken/lib/kavrune/loader.o") +
                          " cannot be read (No such file or directory); an installed mkbootimage takes the loader "
                          "from lib/kavrune/ beside its own bin/ directory (" +
                          at("broken/bin") +
                          "); install it again (cmake --install BUILD --prefix DIR), and move an installed tree "
                          "only as a whole\n");
  EXPECT_FALSE(std::filesystem::exists(at("x.elf")));
}

}  // namespace
