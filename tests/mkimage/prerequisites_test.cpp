// The loader's files and the outside tools, checked before packing: each
// missing one is named, with what to do.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hostlib/file_bytes.h"
#include "mkimage/kernel_packer.h"
#include "mkimage/prerequisites.h"
#include "mkimage/run_tool.h"
#include "mkimage/temp_dir.h"

namespace {

using testing::HasSubstr;

// Turns the check's exception into its text, so that a test can compare the whole message. An
// empty string means that nothing was thrown.
std::string refusal(const bootimage::LoaderFiles& loader) {
  try {
    bootimage::check_loader_files(loader);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// What a program of this build tree says to do about its loader's files.
const std::string kBuildTreesLoader =
    "this mkbootimage belongs to the build tree whose board build is " BOARD_BUILD_DIR " and takes the loader "
    "from there: when that tree has moved or gone, build again (scripts/build), or install the tool (cmake "
    "--install BUILD --prefix DIR) and run DIR/bin/mkbootimage, which works from anywhere";

// Runs against the real machine: the located loader files, the cross tools and the default encoder
// must all be present for this to pass.
TEST(Prerequisites, TheBuildsOwnAreThere) {
  EXPECT_EQ(refusal(bootimage::LoaderFiles::located()), "");
  EXPECT_NO_THROW(bootimage::check_encoder(bootimage::PackOptions().encoder));
}

TEST(Prerequisites, EachMissingOneIsNamedWithWhatToDo) {
  const bootimage::TempDir dir;
  file_bytes::write(dir.file("not-runnable"), {'#', '!'});
  // Without an execute bit the file exists but cannot be run, even by root, so this case does not
  // depend on who runs the tests.
  chmod(dir.file("not-runnable").c_str(), 0644);
  mkdir(dir.file("a-directory").c_str(), 0755);

  // Each case starts again from the located files and spoils one member, so the message can only
  // be about that member and not one left over from the case before.
  bootimage::LoaderFiles loader = bootimage::LoaderFiles::located();
  loader.object = dir.file("loader.o");
  EXPECT_EQ(refusal(loader), "the loader's object file " + dir.file("loader.o") +
                                 " cannot be read (No such file or directory); " + kBuildTreesLoader);

  loader = bootimage::LoaderFiles::located();
  // A directory exists and has read permission, so this passes only if the check also looks at the
  // type of the file.
  loader.script = dir.file("a-directory");
  EXPECT_EQ(refusal(loader), "the loader's link layout " + dir.file("a-directory") +
                                 " cannot be read (it is not a regular file); " + kBuildTreesLoader);

  loader = bootimage::LoaderFiles::located();
  // The mipsel-linux-gnu- prefix is what brings the advice to install a Debian package; the next
  // case differs in its prefix and gets the general advice.
  loader.ld = "mipsel-linux-gnu-no-such-ld";
  EXPECT_EQ(refusal(loader), "the cross linker mipsel-linux-gnu-no-such-ld is not found on PATH or cannot be run: "
                             "install Debian's binutils-mipsel-linux-gnu package");

  // A toolchain of another prefix is not Debian's to install.
  loader = bootimage::LoaderFiles::located();
  loader.ld = "mipsel-other-elf-ld";
  EXPECT_EQ(refusal(loader), "the cross linker mipsel-other-elf-ld is not found on PATH or cannot be run: put the "
                             "cross toolchain it belongs to on PATH, or configure the build with the "
                             "LOADER_CROSS_PREFIX of one that is there");

  loader = bootimage::LoaderFiles::located();
  // A tool given as a path is not searched for, so the expected message leaves out "on PATH".
  loader.objcopy = dir.file("not-runnable");
  EXPECT_EQ(refusal(loader), "the cross objcopy " + dir.file("not-runnable") +
                                 " is not found or cannot be run: put the cross toolchain it belongs to on PATH, or "
                                 "configure the build with the LOADER_CROSS_PREFIX of one that is there");

  try {
    // Mode 0755 gives the directory execute bits, so a test of permission alone would accept it as
    // a program.
    bootimage::check_encoder(dir.file("a-directory"));
    ADD_FAILURE() << "a directory taken for the encoder";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("the LZMA encoder " + dir.file("a-directory") + " is not found or cannot be run: "
                                    "install Debian's lzma-alone package"));
  }
}

}  // namespace

namespace {

// The check before packing and the run itself look a tool up the same way.
TEST(Prerequisites, ToolsAreFoundAsTheyAreRun) {
  EXPECT_THAT(bootimage::program_on_path("lzma_alone"), testing::EndsWith("/lzma_alone"));
  // A bare name comes back as a full path, but this value comes back unchanged.
  EXPECT_EQ(bootimage::program_on_path(LZMA_ALONE), LZMA_ALONE);
  // A failed lookup gives an empty string here, while run_tool throws for the same name.
  EXPECT_EQ(bootimage::program_on_path("no-such-mipsel-ld"), "");
  try {
    bootimage::run_tool({"no-such-mipsel-ld", "--version"});
    ADD_FAILURE() << "a missing tool was run";
  } catch (const std::exception& e) {
    // what() returns a C string, so STREQ is needed to compare the text and not the pointers.
    EXPECT_STREQ(e.what(), "cannot run no-such-mipsel-ld: it is not on PATH; install it, or add the directory that "
                           "holds it to PATH");
  }
}

}  // namespace
