// Kernel unpacking on the emulated board: the kernel byte for byte, the end
// marker cases, the data errors, the workspace, and where the loader writes.
#include <gtest/gtest.h>

#include "tests/on_board/boot_run.h"
#include "tests/on_board/streams.h"
#include "tests/support/sdk_decoder.h"

namespace boot_test {
namespace {

using lzma_craft::Properties;
using lzma_craft::SymbolWriter;

// Both texts use plain LF; on_wire adds the CRs before they are compared with the console.
const std::string kDone = "Decompressing kernel... done!\n";
const std::string kDataError = "Decompressing kernel... failed, data error!\n\nSystem halted!\n";

// The number of 32-bit counters the decoder keeps in its workspace. For lc 1 and lp 2 that is 1984
// + 768 * 8 = 8128.
uint32_t counters(unsigned lc, unsigned lp) { return 1984 + (768u << (lc + lp)); }

// The console is checked only up to the end of kDone; later text is not looked at. The bytes are
// compared inside EXPECT_TRUE, so a mismatch prints the short message and not the vectors. A
// failed ASSERT leaves this helper, not the calling test.
void expect_kernel(const BootRun& run, const std::vector<uint8_t>& kernel) {
  ASSERT_TRUE(run.reached_kernel()) << run.result.detail;
  EXPECT_EQ(run.console.substr(kBanner.size(), on_wire(kDone).size()), on_wire(kDone));
  EXPECT_TRUE(run.board->read(kLoadAddress, kernel.size()) == kernel) << "kernel differs";
}

// The whole console must match, so any output after the halt message fails too.
void expect_data_error(const BootRun& run) {
  EXPECT_TRUE(run.halted()) << run.result.detail;
  EXPECT_EQ(run.console, kBanner + on_wire(kDataError));
}

TEST(Unpack, GivesTheKernelByteForByte) {
  struct Case {
    size_t size;
    std::string switches;
    bool end_marker;
  } const kCases[] = {
      {1, "-lc1 -lp2 -pb2 -d21", false},
      {1, "-lc1 -lp2 -pb2 -d21", true},
      {4096 + 123, "-lc1 -lp2 -pb2 -d21", false},
      {4096 + 123, "-lc1 -lp2 -pb2 -d21", true},
      {20000, "-lc3 -lp0 -pb2 -d16", false},
      {20000, "-lc0 -lp0 -pb0 -d12", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.size) + " " + c.switches + (c.end_marker ? " with end marker" : ""));
    // The size doubles as the seed, so cases of equal size unpack the same kernel with and without
    // the marker.
    const std::vector<uint8_t> kernel = sample_kernel(c.size, uint32_t(c.size));
    const std::vector<uint8_t> stream = c.end_marker ? pack_with_end_marker(kernel, c.switches) : pack(kernel, c.switches);
    expect_kernel(boot(bootimage::link_boot_image(stream)), kernel);
  }
}

TEST(Unpack, GivesALargeKernelByteForByte) {
  // Far larger than the 2 MiB dictionary that -d21 selects, yet below the limit of 0x01FFF000
  // (33,550,336) bytes.
  const std::vector<uint8_t> kernel = sample_kernel(12'600'000, 7);
  const std::vector<uint8_t> stream = pack(kernel);
  // Confirms that the default switches took effect: lc 1, lp 2, pb 2.
  ASSERT_EQ(stream[0], 0x6D);
  expect_kernel(boot(bootimage::link_boot_image(stream)), kernel);
}

TEST(Unpack, StopsAtAnEndMarkerAndLeavesTheRestOfTheWindow) {
  // A marker before any output, one exactly at the stated size, and one long before it.
  struct Case {
    std::string literals;
    uint32_t stated_size;
  } const kCases[] = {{"", 100}, {"abcdef", 6}, {"abcdef", 4000}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.literals + " in " + std::to_string(c.stated_size));
    const std::vector<uint8_t> stream = crafted({3, 0, 2}, c.stated_size, [&](SymbolWriter& w) {
      w.literals(c.literals);
      w.end_marker();
    });
    const bootimage::BootImage image = bootimage::link_boot_image(stream);
    const BootRun run = boot(image);
    std::vector<uint8_t> expected(c.literals.begin(), c.literals.end());
    // Past the marker the window keeps what it held: the loaded image, then the fill.
    for (size_t i = expected.size(); i < c.stated_size; i++)
      expected.push_back(i < image.bytes.size() ? image.bytes[i] : emuboard::kDefaultFill);
    expect_kernel(run, expected);
  }
}

TEST(Unpack, SucceedsAtAnEndMarkerWhateverFollowsIt) {
  // end_marker leaves the writer open, so more symbols can be coded behind it. Only "abc" may
  // reach the window; bytes 3 to 99 must still be those of the loaded image.
  const std::vector<uint8_t> stream = crafted({3, 0, 2}, 100, [](SymbolWriter& w) {
    w.literals("abc");
    w.end_marker();
    w.literals("never read");
  });
  const bootimage::BootImage image = bootimage::link_boot_image(stream);
  std::vector<uint8_t> expected = {'a', 'b', 'c'};
  for (size_t i = expected.size(); i < 100; i++) expected.push_back(image.bytes[i]);
  expect_kernel(boot(image), expected);
}

TEST(Unpack, StopsAtTheStatedSizeWhenTheDataGoOn) {
  const std::vector<uint8_t> kernel = sample_kernel(5000, 11);
  // Only the stated size shrinks; the coded data still hold all 5000 bytes, so the decoder has to
  // stop by count.
  const std::vector<uint8_t> stream = with_header_word(pack(kernel), 5, 3000);
  const bootimage::BootImage image = bootimage::link_boot_image(stream);
  const BootRun run = boot(image);
  expect_kernel(run, {kernel.begin(), kernel.begin() + 3000});
  // The image was loaded where the kernel is unpacked, so untouched bytes behind the window still
  // show the image.
  EXPECT_EQ(run.board->read(kLoadAddress + 3000, 16), std::vector<uint8_t>(image.bytes.begin() + 3000, image.bytes.begin() + 3016))
      << "nothing written past the window";
}

TEST(Unpack, GivesTheSameKernelWhateverDictionarySizeTheHeaderStates) {
  // Matches reach 20,000 bytes back, past the smaller dictionary sizes.
  std::vector<uint8_t> kernel = sample_kernel(20000, 13);
  kernel.insert(kernel.end(), kernel.begin(), kernel.end());
  // The 64 KiB dictionary of -d16 lets the encoder reach from the second copy back to the first,
  // 20,000 bytes earlier.
  const std::vector<uint8_t> stream = pack(kernel, "-lc3 -lp0 -pb2 -d16");
  for (uint32_t dictionary : {0u, 1u, 4096u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(dictionary);
    const std::vector<uint8_t> edited = with_header_word(stream, 1, dictionary);
    // Proves that the stream really contains matches beyond the small dictionaries; without them
    // the boots below would pass for any decoder. 0xFFFFFFFF is left out because no distance here
    // exceeds it.
    if (dictionary != 0xFFFFFFFFu)
      ASSERT_EQ(lzma_craft::sdk_decode(edited).verdict, lzma_craft::SdkVerdict::DataError)
          << "a decoder that honours the dictionary size refuses this stream";
    expect_kernel(boot(bootimage::link_boot_image(edited)), kernel);
  }
}

TEST(Unpack, ReportsADataErrorForStreamsThatCannotDecode) {
  // In each case a symbol refers to a byte before the start of the window. The writer can still
  // code them, since it takes such bytes as 0. In the last case three bytes exist and distance 4
  // asks for a fourth.
  const Properties p{3, 0, 2};
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
  } const kCases[] = {
      {"match first", crafted(p, 10, [](SymbolWriter& w) { w.match(1, 4); })},
      {"short rep first", crafted(p, 10, [](SymbolWriter& w) { w.short_rep(); })},
      {"rep first", crafted(p, 10, [](SymbolWriter& w) { w.rep(1, 3); })},
      {"distance one past the bytes produced", crafted(p, 10, [](SymbolWriter& w) {
         w.literals("abc");
         w.match(4, 3);
       })},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    expect_data_error(boot(bootimage::link_boot_image(c.stream)));
  }
}

TEST(Unpack, AllowsAMatchReachingTheWindowsFirstByte) {
  // The accepted neighbour of the refused distance 4: after three literals, distance 3 is the
  // first byte of the window, and copying three bytes gives "abcabc".
  const std::vector<uint8_t> stream = crafted({3, 0, 2}, 6, [](SymbolWriter& w) {
    w.literals("abc");
    w.match(3, 3);
  });
  const std::string kernel = "abcabc";
  expect_kernel(boot(bootimage::link_boot_image(stream)), {kernel.begin(), kernel.end()});
}

TEST(Unpack, NeedsEveryByteUpToTheLastOneTheDecoderReads) {
  const std::vector<uint8_t> kernel = sample_kernel(5000, 3);
  const std::vector<uint8_t> stream = pack(kernel);
  // Found with the decoder built for the host. It can be less than the stream's size, as an
  // encoder's final flush may leave bytes that decoding does not need.
  const size_t needed = needed_length(stream);
  // More than the header and the five bytes that start the range decoder, so the cut below falls
  // in the data after them.
  ASSERT_GT(needed, 13u + 5u);

  std::vector<uint8_t> just_enough(stream.begin(), stream.begin() + long(needed));
  expect_kernel(boot(bootimage::link_boot_image(just_enough)), kernel);

  // One byte less must turn success into a data error, which also shows that the board and the
  // host agree on the exact length.
  std::vector<uint8_t> one_short(stream.begin(), stream.begin() + long(needed) - 1);
  expect_data_error(boot(bootimage::link_boot_image(one_short)));
}

TEST(Unpack, NeedsFiveRangeCodedBytes) {
  const std::vector<uint8_t> stream = crafted({3, 0, 2}, 1, [](SymbolWriter& w) { w.end_marker(); });
  // All three lengths fall short of the five bytes the range decoder starts from: none, only the
  // ignored first byte, and one too few.
  for (size_t data_bytes : {0, 1, 4}) {
    SCOPED_TRACE(data_bytes);
    std::vector<uint8_t> cut(stream.begin(), stream.begin() + 13 + long(data_bytes));
    BootOptions options;
    // Covers all addresses from the load address up to the loader's own, so a single output byte
    // would be recorded.
    options.watch = {{kLoadAddress, kLinkAddress}};
    const BootRun run = boot(bootimage::link_boot_image(cut), options);
    expect_data_error(run);
    EXPECT_TRUE(run.board->writes().empty()) << "no output byte before the error";
  }
}

TEST(Unpack, IgnoresTheFirstRangeCodedByte) {
  std::vector<uint8_t> stream = crafted({3, 0, 2}, 3, [](SymbolWriter& w) { w.literals("xyz"); });
  // The range encoder starts its output with a zero byte. This makes sure the next line really
  // changes the stream and hits that byte, right after the 13-byte header.
  ASSERT_EQ(stream[13], 0);
  stream[13] = 0x5A;
  expect_kernel(boot(bootimage::link_boot_image(stream)), {'x', 'y', 'z'});
}

TEST(Unpack, UsesExactlyItsCountersFromStackTopWhateverTheyHeld) {
  const std::vector<uint8_t> kernel = sample_kernel(3000, 5);
  // The counts are written out as numbers and then checked against counters(), so the formula is
  // not tested only against itself. The largest case is 1984 + (768 << 12) = 3,147,712.
  struct Case {
    unsigned lc, lp;
    std::string switches;
    uint8_t fill;
    uint32_t counters;
  } const kCases[] = {
      {1, 2, "-lc1 -lp2 -pb2 -d21", 0xA5, 8'128},
      {1, 2, "-lc1 -lp2 -pb2 -d21", 0x00, 8'128},
      {0, 0, "-lc0 -lp0 -pb0 -d16", 0xFF, 2'752},
      {8, 4, "-lc8 -lp4 -pb4 -d16", 0x5A, 3'147'712},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.switches + " fill " + std::to_string(c.fill));
    ASSERT_EQ(counters(c.lc, c.lp), c.counters);
    const bootimage::BootImage image = bootimage::link_boot_image(pack(kernel, c.switches));
    const uint32_t workspace = image.symbol("stack_top");
    const uint32_t n = c.counters;
    BootOptions options;
    options.fill = c.fill;
    const BootRun run = boot(image, options);
    expect_kernel(run, kernel);
    // Reads one word more than the counters take up, to see whether the decoder went past them.
    const std::vector<uint8_t> words = run.board->read(workspace, 4 * n + 4);
    for (uint32_t i = 0; i < n; i++) {
      const uint32_t v = uint32_t(words[4 * i] | words[4 * i + 1] << 8 | words[4 * i + 2] << 16 |
                                  uint32_t(words[4 * i + 3]) << 24);
      // LZMA probabilities are 11-bit values, so each stays below 0x800, while a word left at fill
      // 0xA5 reads 0xA5A5A5A5. ASSERT stops at the first bad counter instead of reporting up to
      // three million.
      ASSERT_LT(v, 0x800u) << "counter " << i << " was not set by the decoder";
    }
    EXPECT_EQ(std::vector<uint8_t>(words.end() - 4, words.end()), std::vector<uint8_t>(4, c.fill))
        << "the word after the counters";
  }
}

TEST(Unpack, WritesNothingOutsideItsRegions) {
  const std::vector<uint8_t> kernel = sample_kernel(40000, 9);
  const bootimage::BootImage image = bootimage::link_boot_image(pack(kernel));
  const uint32_t variables = image.symbol("variables_start");
  // Each counter takes four bytes, and lc 1 and lp 2 match the default switches of pack.
  const uint32_t workspace_end = image.symbol("stack_top") + 4 * counters(1, 2);
  const uint32_t window_end = kLoadAddress + uint32_t(kernel.size());
  BootOptions options;
  // Watches the gaps around the two regions that may change, the kernel's window and the span from
  // the variables to the end of the counters. The last range is the uncached kseg1 view of the
  // same physical memory.
  options.watch = {{0x80000000, kLoadAddress},
                   {window_end, variables},
                   {workspace_end, 0x88000000},
                   {0xA0000000, 0xA8000000}};
  const BootRun run = boot(image, options);
  expect_kernel(run, kernel);
  // Only startup's copy writes below the variables, and only the copy's range.
  const uint32_t startup_end = kLoadAddress + symbol_size(image, "startup");
  for (const emuboard::WriteEvent& w : run.board->writes()) {
    // The end of the store is checked as well as its start, so a word that straddles the start of
    // the variables fails. A store from code running at the link address fails through its pc.
    EXPECT_TRUE(w.addr >= kLinkAddress && w.addr + w.size <= variables && w.pc >= kLoadAddress && w.pc < startup_end)
        << std::hex << "write to 0x" << w.addr << " from 0x" << w.pc;
  }
}

}  // namespace
}  // namespace boot_test
