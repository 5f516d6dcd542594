// Writing the outputs in-process, where a failure can be made to strike
// after a temporary file is written: then no temporary remains and no
// target appears. (The command's own checks catch the plain cases first;
// see mkbootimage_test.cpp.)
#include "mkimage/output_files.h"

#include <signal.h>
#include <sys/resource.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mkimage/temp_dir.h"
#include "tests/mkimage/test_files.h"
#include "hostlib/file_bytes.h"

namespace {

using bootimage::write_outputs;
using mkimage_test::files_in;

class OutputFiles : public testing::Test {
 protected:
  std::string at(const std::string& name) const { return dir_.file(name); }
  bootimage::TempDir dir_;
};

TEST_F(OutputFiles, WritesEachWholeAndLeavesNoTemporary) {
  file_bytes::write(at("b.bin"), std::vector<uint8_t>(5000, 0xA5));
  write_outputs({{at("a.elf"), {1, 2, 3}}, {at("b.bin"), {4, 5}}});
  EXPECT_EQ(file_bytes::read(at("a.elf")), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(file_bytes::read(at("b.bin")), (std::vector<uint8_t>{4, 5}));
  EXPECT_EQ(files_in(dir_.path()), (std::set<std::string>{"a.elf", "b.bin"}));
}

TEST_F(OutputFiles, ASecondOutputThatCannotBePlacedLeavesNothing) {
  try {
    write_outputs({{at("a.elf"), {1, 2, 3}}, {at("none/b.bin"), {4, 5}}});
    FAIL() << "wrote into a missing directory";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write " + at("none/b.bin") + ": cannot create a file in " +
                                         at("none") + ": No such file or directory");
  }
  EXPECT_TRUE(files_in(dir_.path()).empty());
}

TEST_F(OutputFiles, AWriteThatFailsHalfWayLeavesNothing) {
  // The file size limit makes the second output's write fail part-way (EFBIG).
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  try {
    write_outputs({{at("a.elf"), std::vector<uint8_t>(100, 1)}, {at("b.bin"), std::vector<uint8_t>(10000, 2)}});
    ADD_FAILURE() << "wrote past the file size limit";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write " + at("b.bin") + ": File too large");
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_TRUE(files_in(dir_.path()).empty());
}

}  // namespace
