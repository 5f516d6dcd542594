/*
 * Turns a kernel report into console text and back. Both directions walk one table that pairs each
 * line's name with a pointer to its field, so names and order cannot drift apart between them. The
 * parser finds the first report line, splits the rest into lines and gives up at the first
 * mismatch.
 */
#include "testkernel/host/report.h"

#include <cstdio>
#include <vector>

namespace testkernel {
namespace {

// The report's lines in the order the kernel writes them, each with the
// field it fills.
std::vector<std::pair<std::string, uint32_t*>> fields_of(KernelReport& r) {
  // The pointers refer into r, so r must outlive the returned table.
  return {{"a0", &r.a[0]},         {"a1", &r.a[1]},           {"a2", &r.a[2]},
          {"a3", &r.a[3]},         {"status", &r.status},     {"cause", &r.cause},
          {"compare", &r.compare}, {"watchlo", &r.watchlo},   {"watchhi", &r.watchhi},
          {"count", &r.count},     {"size", &r.size},         {"fnv1a", &r.fnv1a}};
}

const std::string kPrefix = "kernel: ";
const std::string kEndLine = "kernel: end";

// On failure value may already hold some of the digits, so callers must discard it.
bool parse_hex8(const std::string& text, uint32_t& value) {
  if (text.size() != 8) return false;
  value = 0;
  for (char c : text) {
    uint32_t digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return false;
    // Eight digits of four bits fill the word exactly; the length check above keeps digits from
    // being shifted out.
    value = value << 4 | digit;
  }
  return true;
}

// Splits at line feeds, dropping carriage returns at either end of a line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    // With "\n\r" the carriage return lands at the front of the following line, with "\r\n" at the
    // back of its own.
    std::string line = text.substr(begin, end - begin);
    while (!line.empty() && line.front() == '\r') line.erase(line.begin());
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    begin = end + 1;
  }
  return lines;
}

}  // namespace

std::string format_kernel_report(const KernelReport& report) {
  // The table needs pointers to non-const fields, hence a copy.
  KernelReport copy = report;
  std::string text;
  char hex[9];
  for (const auto& [name, value] : fields_of(copy)) {
    std::snprintf(hex, sizeof hex, "%08x", *value);
    text += kPrefix + name + "=" + hex + "\n\r";
  }
  return text + kEndLine + "\n\r";
}

std::optional<KernelReport> parse_kernel_report(const std::string& console_text) {
  const size_t start = console_text.find(kPrefix + "a0=");
  if (start == std::string::npos) return std::nullopt;
  const std::vector<std::string> lines = lines_of(console_text.substr(start));

  KernelReport report;
  const auto fields = fields_of(report);
  // Twelve fields and the end line need 13 lines; this also keeps the indexing below in range.
  // Further lines are ignored.
  if (lines.size() < fields.size() + 1) return std::nullopt;
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string head = kPrefix + fields[i].first + "=";
    // A line shorter than head compares unequal, so substr below starts within the line.
    if (lines[i].compare(0, head.size(), head) != 0) return std::nullopt;
    if (!parse_hex8(lines[i].substr(head.size()), *fields[i].second)) return std::nullopt;
  }
  if (lines[fields.size()] != kEndLine) return std::nullopt;
  return report;
}

}  // namespace testkernel
