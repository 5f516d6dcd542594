// The boot sequence up to unpacking on the emulated board: the banner, the
// payload header, the properties test and split, the size test, the halt.
#include <gtest/gtest.h>

#include "tests/on_board/boot_run.h"
#include "tests/on_board/streams.h"

namespace boot_test {
namespace {

using lzma_craft::Properties;
using lzma_craft::SymbolWriter;

const std::string kKernel = "a tiny kernel, unpacked";

// Carries no end marker: the stated size equals the number of literals, so the decoder stops on
// the size.
std::vector<uint8_t> tiny_stream(Properties properties) {
  return crafted(properties, kKernel.size(), [](SymbolWriter& w) { w.literals(kKernel); });
}

std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Compares the entire console, so a refusal must come before any "Decompressing" message.
// `messages` uses plain LFs and ends in one, which leaves a blank line before the halt text.
void expect_halt_after(const BootRun& run, const std::string& messages) {
  EXPECT_TRUE(run.halted()) << run.result.detail;
  EXPECT_EQ(run.console, kBanner + on_wire(messages + "\nSystem halted!\n"));
}

TEST(Header, BannerComesFirstWithACarriageReturnAfterEachLineFeed) {
  const BootRun run = boot(bootimage::link_boot_image(tiny_stream({3, 0, 2})));
  ASSERT_TRUE(run.reached_kernel()) << run.result.detail;
  EXPECT_EQ(run.console.substr(0, kBanner.size()), kBanner);
  EXPECT_EQ(run.board->uart_words().front(), uint32_t('\n'));
}

// The byte is (pb * 5 + lp) * 9 + lc. For 0x6D, which is 109: 109 % 9 = 1 is lc, 109 / 9 = 12, 12
// % 5 = 2 is lp, and 12 / 5 = 2 is pb. 0x00 and 0xE0 are the two ends of the valid range.
TEST(Header, SplitsThePropertiesByteIntoLcLpPb) {
  struct Case {
    uint8_t byte;
    Properties properties;
  } const kCases[] = {{0x00, {0, 0, 0}}, {0x5D, {3, 0, 2}}, {0x6D, {1, 2, 2}}, {0xE0, {8, 4, 4}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(int(c.byte));
    const std::vector<uint8_t> stream = tiny_stream(c.properties);
    ASSERT_EQ(stream[0], c.byte);
    const bootimage::BootImage image = bootimage::link_boot_image(stream);
    const BootRun run = boot(image);
    ASSERT_TRUE(run.reached_kernel()) << run.result.detail;
    // The decoder state begins with lc, lp and pb as words, followed by the address of the
    // counters, which is stack_top.
    const uint32_t state = image.symbol("decoder_state");
    EXPECT_EQ(run.board->read32(state), c.properties.lc);
    EXPECT_EQ(run.board->read32(state + 4), c.properties.lp);
    EXPECT_EQ(run.board->read32(state + 8), c.properties.pb);
    EXPECT_EQ(run.board->read32(state + 12), image.symbol("stack_top"));
    EXPECT_EQ(text_of(run.board->read(kLoadAddress, kKernel.size())), kKernel);
  }
}

// The header takes 13 bytes, so the cursor stands 13 past the payload's start and the remaining
// count is 13 less than the stream. Both still hold after a full unpacking: the decoder must not
// advance them. The offsets used here also fix the order of the variables.
TEST(Header, LeavesThePayloadVariablesAsTheHeaderLeftThem) {
  const std::vector<uint8_t> stream = tiny_stream({3, 0, 2});
  const bootimage::BootImage image = bootimage::link_boot_image(stream);
  const BootRun run = boot(image);
  ASSERT_TRUE(run.reached_kernel()) << run.result.detail;
  const uint32_t vars = image.symbol("variables_start");
  const uint32_t payload_start = image.symbol("payload_start");
  EXPECT_EQ(run.board->read32(vars), stream.size() - 13) << "payload_remaining";
  EXPECT_EQ(run.board->read32(vars + 4), payload_start + 13) << "payload_cursor";
  EXPECT_EQ(run.board->read32(vars + 24), kKernel.size()) << "kernel_size";
  EXPECT_EQ(run.board->read32(vars + 28), kLoadAddress) << "kernel_load_address";
  // The payload is the last thing in the image, with no padding after it.
  EXPECT_EQ(image.symbol("image_end") - payload_start, stream.size());
}

// There are 9 * 5 * 5 = 225 combinations, numbered 0 to 224, so 0xE1 (225) is the first invalid
// byte. The rest of the stream stays valid, leaving the byte as the sole cause of the halt.
TEST(Header, RefusesPropertiesOf225AndAbove) {
  for (uint8_t byte : {0xE1, 0xFF}) {
    std::vector<uint8_t> stream = tiny_stream({3, 0, 2});
    stream[0] = byte;
    const BootRun run = boot(bootimage::link_boot_image(stream));
    SCOPED_TRACE(int(byte));
    expect_halt_after(run, "Incorrect LZMA stream properties!\n");
  }
}

// Offset 1 is the dictionary size and offset 9 the high half of the size. Only the low half
// counts, so a high word of 1 still unpacks the same kernel.
TEST(Header, IgnoresTheDictionarySizeAndTheHighSizeWord) {
  struct Case {
    size_t offset;
    uint32_t value;
  } const kCases[] = {{1, 0}, {1, 0xFFFFFFFF}, {9, 0xFFFFFFFF}, {9, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.offset);
    const BootRun run = boot(bootimage::link_boot_image(with_header_word(tiny_stream({3, 0, 2}), c.offset, c.value)));
    ASSERT_TRUE(run.reached_kernel()) << run.result.detail;
    EXPECT_EQ(text_of(run.board->read(kLoadAddress, kKernel.size())), kKernel);
  }
}

// The limit is the room between the load and link addresses: 0x82000000 - 0x80001000 = 0x01FFF000.
// One byte more would reach the running loader. 0 and 0x01FFF001 lie just outside the range.
TEST(Header, RefusesAStatedSizeOutsideOneTo0x01FFF000BeforeUnpacking) {
  for (uint32_t size : {0u, 0xFFFFFFFFu, 0x01FFF001u, 0x80000000u}) {
    SCOPED_TRACE(size);
    BootOptions options;
    options.watch = {{kLoadAddress, kLinkAddress}};
    const BootRun run = boot(bootimage::link_boot_image(with_header_word(tiny_stream({3, 0, 2}), 5, size)), options);
    expect_halt_after(run, "Incorrect kernel size in LZMA stream!\n");
    EXPECT_TRUE(run.board->writes().empty()) << "nothing unpacked";
  }
}

TEST(Header, AcceptsTheLargestStatedSize) {
  // The end marker stops the decoder after a few literals, so the largest size can be stated
  // without a payload to fill it.
  const std::vector<uint8_t> stream = crafted({3, 0, 2}, 0x01FFF000, [](SymbolWriter& w) {
    w.literals(kKernel);
    w.end_marker();
  });
  const BootRun run = boot(bootimage::link_boot_image(stream));
  ASSERT_TRUE(run.reached_kernel()) << run.result.detail;
}

}  // namespace
}  // namespace boot_test
