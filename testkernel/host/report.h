// The test kernel's report, as the host reads it from what the UART received.
// The kernel writes it (testkernel/main.cpp); the order of the lines there and
// in kReportNames below is the same.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace testkernel {

struct KernelReport {
  uint32_t a[4] = {0, 0, 0, 0};
  uint32_t status = 0, cause = 0, compare = 0, watchlo = 0, watchhi = 0, count = 0;
  uint32_t size = 0;   // the header's size word
  uint32_t fnv1a = 0;  // checksum over the first size bytes of the image
};

// The exact bytes the UART receives for this report: one line
// "kernel: <name>=<8 lowercase hex digits>" per field, then "kernel: end",
// each line ended by "\n\r" (the console adds a carriage return after each
// line feed).
std::string format_kernel_report(const KernelReport& report);

// The report from the first "kernel: a0=" line on. Empty unless every line
// follows, in order and well formed, up to and including "kernel: end".
// Accepts "\n", "\n\r" and "\r\n" line ends.
std::optional<KernelReport> parse_kernel_report(const std::string& console_text);

}  // namespace testkernel
