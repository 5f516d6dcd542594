/*
 * Tests the report's formatter and parser against one sample, held both as a struct and as literal
 * text. The formatter must reproduce the text exactly; the parser must recover the struct from
 * variants of it and refuse damaged ones.
 */
#include "testkernel/host/report.h"

#include <gtest/gtest.h>

namespace testkernel {
namespace {

// The field values all differ, so two fields mixed up in the table would show.
KernelReport sample_report() {
  KernelReport r;
  r.a[0] = 0x00000001;
  r.a[1] = 0x80ffe000;
  r.a[2] = 0xdeadbeef;
  r.a[3] = 0x0000000c;
  r.status = 0x10000004;
  r.cause = 0x00800000;
  r.compare = 0x12345678;
  r.watchlo = 0x00000000;
  r.watchhi = 0x80000000;
  r.count = 0x0001a2b3;
  r.size = 0x00010000;
  r.fnv1a = 0xcafef00d;
  return r;
}

// Spelled out by hand instead of built by the formatter, so that it can serve as an independent
// reference.
const std::string kSampleText =
    "kernel: a0=00000001\n\r"
    "kernel: a1=80ffe000\n\r"
    "kernel: a2=deadbeef\n\r"
    "kernel: a3=0000000c\n\r"
    "kernel: status=10000004\n\r"
    "kernel: cause=00800000\n\r"
    "kernel: compare=12345678\n\r"
    "kernel: watchlo=00000000\n\r"
    "kernel: watchhi=80000000\n\r"
    "kernel: count=0001a2b3\n\r"
    "kernel: size=00010000\n\r"
    "kernel: fnv1a=cafef00d\n\r"
    "kernel: end\n\r";

// Comparing the formatted text covers every field and shows both reports in full on a failure.
void expect_same(const KernelReport& got, const KernelReport& want) {
  EXPECT_EQ(format_kernel_report(got), format_kernel_report(want));
}

TEST(KernelReport, FormatsTheExactWireText) {
  EXPECT_EQ(format_kernel_report(sample_report()), kSampleText);
}

TEST(KernelReport, ParsesAfterOtherOutputAndWithAnyLineEnd) {
  struct Case {
    const char* what;
    std::string text;
  };
  std::string crlf = kSampleText;
  // The replacement keeps the length, so the search goes on two characters later. Below, erasing
  // pulls the text back, so that search resumes at the same position.
  for (size_t at = crlf.find("\n\r"); at != std::string::npos; at = crlf.find("\n\r", at + 2))
    crlf.replace(at, 2, "\r\n");
  std::string lf = kSampleText;
  for (size_t at = lf.find('\r'); at != std::string::npos; at = lf.find('\r', at)) lf.erase(at, 1);
  // The last case cuts off the two line-end characters, so the end line stops at the end of the
  // text.
  const Case cases[] = {
      {"as the kernel sends it", kSampleText},
      {"after the loader's lines", "loader: unpacking\n\rloader: done\n\r" + kSampleText},
      {"with CR LF line ends", crlf},
      {"with LF line ends", lf},
      {"without a final line end", kSampleText.substr(0, kSampleText.size() - 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<KernelReport> report = parse_kernel_report(c.text);
    ASSERT_TRUE(report.has_value());
    expect_same(*report, sample_report());
  }
}

// One edit of the good text each; every one must make the report unreadable.
TEST(KernelReport, RejectsBrokenReports) {
  struct Case {
    const char* what;
    std::string find, replace;
  };
  // Without the "cause" or the end line, the trailing carriage return still yields an empty 13th
  // line. The line count therefore passes, and the comparison of names or of the end line has to
  // refuse the text.
  const Case cases[] = {
      {"a line missing", "kernel: cause=00800000\n\r", ""},
      {"two lines swapped", "kernel: a2=deadbeef\n\rkernel: a3=0000000c",
       "kernel: a3=0000000c\n\rkernel: a2=deadbeef"},
      {"seven digits", "a1=80ffe000", "a1=80ffe00"},
      {"nine digits", "a1=80ffe000", "a1=80ffe0000"},
      {"upper-case digit", "a2=deadbeef", "a2=DEADBEEF"},
      {"not a digit", "count=0001a2b3", "count=0001a2g3"},
      {"no end line", "kernel: end\n\r", ""},
      {"end line misspelt", "kernel: end", "kernel: ended"},
      {"no first line", "kernel: a0=00000001\n\r", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = kSampleText;
    const size_t at = text.find(c.find);
    // Guards the edit: replace would throw if the text to find were not in the sample.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.find.size(), c.replace);
    EXPECT_FALSE(parse_kernel_report(text).has_value());
  }
}

}  // namespace
}  // namespace testkernel
