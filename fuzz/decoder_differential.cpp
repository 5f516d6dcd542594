// decoder_differential: runs the loader's kernel decoder (boot/kernel_decoder.c,
// over the LZMA SDK release the loader compiles in) and its former adapter
// over release 9.22 (tests/support/kernel_decoder_922.c) side by side on
// damaged streams, and requires the same outcome and the same window, every
// byte of it, from both. The two are separate releases of the SDK, built
// from separate sources, so they cannot agree by construction.
//
// The streams: lzma_alone's output for every lc/lp/pb, with and without an
// end marker, and streams of random symbols from the LZMA symbol writer
// (early reps, distances at and past the bytes produced, end markers
// anywhere), each cut, flipped, changed, given another stated size or a
// random tail, or replaced by random data. Each case is drawn from the seed
// and its number alone.
//
//   decoder_differential [--seed S] [--count N] [--seconds T]
//   decoder_differential [--seed S] --case I [--save FILE]
//
// Prints the cases run, the outcomes by kind of damage and the
// disagreements; exits 1 on any disagreement, 2 on a bad command line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "boot/kernel_decoder.h"
#include "fuzz/campaign_options.h"
#include "fuzz/stream_words.h"
#include "fuzz/case_random.h"
#include "tests/on_board/streams.h"
#include "tests/support/kernel_decoder_922.h"
#include "tests/support/lzma_header.h"
#include "tests/support/lzma_writer.h"

namespace {

using campaign::below;
using campaign::set_word;
using campaign::word_at;
using campaign::between;

constexpr size_t kHeaderSize = lzma_craft::kHeaderSize;
constexpr size_t kKernelSizeOffset = 5;
// Windows up to 1 MiB: the loader allows 0x01FFF000 bytes, but the decoders
// do not treat a large window differently, and small ones keep cases quick.
constexpr uint32_t kLargestWindow = 1u << 20;

struct Options : campaign::CommonOptions {
  std::string save;  // with --case: where to write the damaged stream
};

const char* const kUsage =
    "usage: decoder_differential [--seed S] [--count N] [--seconds T]\n"
    "       decoder_differential [--seed S] --case I [--save FILE]\n"
    "Without --count or --seconds, 100 cases.\n";

std::optional<Options> parse(int argc, char** argv) {
  Options o;
  const bool read = o.read(argc, argv, [&o](const std::string& option, const std::string& value) {
    if (option != "--save") return false;
    o.save = value;
    return true;
  });
  if (!read) return std::nullopt;
  if (!o.save.empty() && !o.single_case) return std::nullopt;
  o.finish();
  return o;
}

std::string switches(unsigned lc, unsigned lp, unsigned pb) {
  return "-lc" + std::to_string(lc) + " -lp" + std::to_string(lp) + " -pb" + std::to_string(pb) + " -d16";
}

// lzma_alone's streams: every lc/lp/pb with and without an end marker, the
// kernels of several sizes. About three seconds.
std::vector<std::vector<uint8_t>> encoder_streams() {
  const size_t kSizes[] = {1, 2, 40, 700, 3000, 9000};
  std::vector<std::vector<uint8_t>> streams;
  for (unsigned properties = 0; properties < 225; properties++) {
    const unsigned lc = properties % 9, lp = properties / 9 % 5, pb = properties / 45;
    for (bool end_marker : {false, true}) {
      const size_t size = kSizes[streams.size() % std::size(kSizes)];
      const std::vector<uint8_t> kernel = boot_test::sample_kernel(size, uint32_t(streams.size()));
      streams.push_back(end_marker ? boot_test::pack_with_end_marker(kernel, switches(lc, lp, pb))
                                   : boot_test::pack(kernel, switches(lc, lp, pb)));
    }
  }
  return streams;
}

// Random symbols, mostly valid, sometimes not: a rep or a match before any
// byte, a distance one past the bytes produced, an end marker in the middle.
std::vector<uint8_t> crafted_stream(std::mt19937_64& rng, std::string& description) {
  const lzma_craft::Properties p{between(rng, 0, 8), between(rng, 0, 4), between(rng, 0, 4)};
  lzma_craft::SymbolWriter w(p);
  const unsigned symbols = between(rng, 0, 300);
  bool end_marker = false;
  for (unsigned i = 0; i < symbols; i++) {
    const uint32_t produced = uint32_t(w.produced().size());
    const unsigned length = below(rng, 4) ? between(rng, 2, 12) : between(rng, 2, 273);
    switch (below(rng, 24)) {
      case 0: w.short_rep(); break;
      case 1: case 2: w.rep(between(rng, 0, 3), length); break;
      case 3: case 4: case 5: case 6: {
        uint32_t distance;
        switch (below(rng, 8)) {
          case 0: distance = produced + 1; break;  // one past: an error
          case 1: distance = uint32_t(rng()) | 1u << 31; break;
          default: distance = produced ? between(rng, 1, produced) : 1;
        }
        w.match(distance, length);
        break;
      }
      case 7:
        if (below(rng, 8) == 0) {
          w.end_marker(length);
          end_marker = true;
        } else {
          w.literal(uint8_t(rng()));
        }
        break;
      default: w.literal(uint8_t("abcd\x00\xff"[below(rng, 6)])); break;
    }
  }
  if (below(rng, 3) == 0) {
    w.end_marker();
    end_marker = true;
  }
  const uint32_t size = std::max<uint32_t>(1, uint32_t(w.produced().size()));
  lzma_craft::Header header;
  header.properties = lzma_craft::properties_byte(p);
  header.unpacked_size = size;
  description = "crafted, lc " + std::to_string(p.lc) + " lp " + std::to_string(p.lp) + " pb " + std::to_string(p.pb) +
                ", " + std::to_string(symbols) + " symbols" + (end_marker ? " with end marker" : "");
  return lzma_craft::lzma_file(header, w.finish());
}

enum class Damage { Intact, BitFlips, ByteChanges, FirstByte, Cut, StatedSize, RandomTail, RandomData };
const char* to_string(Damage d) {
  switch (d) {
    case Damage::Intact: return "intact";
    case Damage::BitFlips: return "bit flips";
    case Damage::ByteChanges: return "byte changes";
    case Damage::FirstByte: return "first data byte";
    case Damage::Cut: return "cut";
    case Damage::StatedSize: return "stated size";
    case Damage::RandomTail: return "random tail";
    case Damage::RandomData: return "random data";
  }
  return "?";
}
constexpr int kDamageCount = 8;

// Only the range-coded data and the stated size: the loader refuses bad
// properties and sizes before it decodes.
std::string damage(std::vector<uint8_t>& stream, Damage kind, std::mt19937_64& rng) {
  const size_t data = stream.size() - kHeaderSize;
  switch (kind) {
    case Damage::Intact: return "intact";
    case Damage::BitFlips: {
      const unsigned count = below(rng, 2) ? 1 : between(rng, 2, 16);
      for (unsigned i = 0; i < count; i++) {
        const size_t bit = below(rng, data * 8);
        stream[kHeaderSize + bit / 8] ^= uint8_t(1u << (bit % 8));
      }
      return std::to_string(count) + " bits flipped";
    }
    case Damage::ByteChanges: {
      const unsigned count = between(rng, 1, 4);
      for (unsigned i = 0; i < count; i++) stream[kHeaderSize + below(rng, data)] = uint8_t(rng());
      return std::to_string(count) + " bytes set";
    }
    case Damage::FirstByte: stream[kHeaderSize] = uint8_t(between(rng, 1, 255)); return "first data byte set";
    case Damage::Cut: {
      // Anywhere, but the first bytes and the last ones more often.
      size_t keep;
      switch (below(rng, 3)) {
        case 0: keep = below(rng, std::min<size_t>(data, 8)); break;
        case 1: keep = data - 1 - below(rng, std::min<size_t>(data, 8)); break;
        default: keep = below(rng, data);
      }
      stream.resize(kHeaderSize + keep);
      return "cut to " + std::to_string(keep) + " data bytes";
    }
    case Damage::StatedSize: {
      const uint32_t size = word_at(stream, kKernelSizeOffset);
      const uint32_t choices[] = {1, size - 1, size + 1, size / 2 + 1, size * 2, size + between(rng, 1, 4096),
                                  between(rng, 1, kLargestWindow)};
      const uint32_t value = std::clamp<uint32_t>(choices[below(rng, std::size(choices))], 1, kLargestWindow);
      set_word(stream, kKernelSizeOffset, value);
      return "stated size " + std::to_string(value);
    }
    case Damage::RandomTail: {
      const size_t keep = below(rng, data + 1), tail = below(rng, 2) ? below(rng, 32) : below(rng, 2048);
      stream.resize(kHeaderSize + keep);
      for (size_t i = 0; i < tail; i++) stream.push_back(uint8_t(rng()));
      return "random tail of " + std::to_string(tail) + " bytes after " + std::to_string(keep);
    }
    case Damage::RandomData: {
      const size_t length = below(rng, 2) ? below(rng, 64) : below(rng, 4097);
      stream.resize(kHeaderSize);
      for (size_t i = 0; i < length; i++) stream.push_back(uint8_t(rng()));
      set_word(stream, kKernelSizeOffset, between(rng, 1, 1u << between(rng, 0, 17)));
      return std::to_string(length) + " random data bytes";
    }
  }
  return "?";
}

struct Case {
  Damage damage;
  bool crafted;
  std::string description;
  std::vector<uint8_t> stream;
  uint8_t window_fill, counter_fill;
};

Case draw_case(const std::vector<std::vector<uint8_t>>& encoded, uint64_t seed, uint64_t index) {
  std::mt19937_64 rng = campaign::case_rng(seed, index);
  Case c;
  c.crafted = below(rng, 2);
  if (c.crafted) {
    c.stream = crafted_stream(rng, c.description);
  } else {
    const size_t base = below(rng, encoded.size());
    c.stream = encoded[base];
    c.description = "lzma_alone stream " + std::to_string(base) + " (properties byte " + std::to_string(c.stream[0]) +
                    (base % 2 ? ", with end marker)" : ")");
  }
  c.damage = Damage(below(rng, kDamageCount));
  if (c.stream.size() == kHeaderSize && c.damage != Damage::StatedSize && c.damage != Damage::RandomData)
    c.damage = Damage::Intact;  // no data to damage
  c.description += ": " + damage(c.stream, c.damage, rng);
  c.window_fill = uint8_t(rng());
  c.counter_fill = uint8_t(rng());
  return c;
}

// One decoder's run: the window as it ends, pre-filled with a pattern, and
// the counters' region with a guard word behind it.
struct Run {
  bool ok = false;
  std::vector<uint8_t> window;
  bool guard_kept = true;
};

constexpr uint32_t kGuard = 0xA5C3E1F0;

// Release 9.22's counters; the loader's decoder states its own count.
size_t counters_922(unsigned lc, unsigned lp) { return 1846 + (768u << (lc + lp)); }

template <typename Decode, typename Counters>
Run run(Decode decode, Counters counters_for, const Case& c) {
  const uint8_t p = c.stream[0];
  const unsigned lc = p % 9, lp = p / 9 % 5, pb = p / 45;
  const size_t counters = counters_for(lc, lp);
  std::vector<uint32_t> probs(counters + 1, c.counter_fill * 0x01010101u);
  probs[counters] = kGuard;
  Run r;
  r.window.resize(word_at(c.stream, kKernelSizeOffset));
  for (size_t i = 0; i < r.window.size(); i++) r.window[i] = uint8_t(c.window_fill + i * 7);
  // The data in a buffer of their own, exactly as long as they are.
  const std::vector<uint8_t> in(c.stream.begin() + kHeaderSize, c.stream.end());
  r.ok = decode(lc, lp, pb, probs.data(), in.data(), in.size(), r.window.data(), r.window.size()) != 0;
  r.guard_kept = probs[counters] == kGuard;
  return r;
}

// The loader's outcome, and what differs between the two runs (nothing when
// they agree).
struct Comparison {
  bool ok;
  std::vector<std::string> differences;
};

Comparison compare(const Case& c) {
  const Run now = run(kernel_decode, kernel_decoder_workspace_words, c);
  const Run before = run(kernel_decode_922, counters_922, c);
  std::vector<std::string> differences;
  if (now.ok != before.ok)
    differences.push_back(std::string("outcome: ") + (now.ok ? "success" : "data error") + " against 9.22's " +
                          (before.ok ? "success" : "data error"));
  for (size_t i = 0; i < now.window.size(); i++) {
    if (now.window[i] != before.window[i]) {
      differences.push_back("window differs from byte " + std::to_string(i));
      break;
    }
  }
  if (!now.guard_kept) differences.push_back("the loader's decoder wrote past its counters");
  if (!before.guard_kept) differences.push_back("9.22 wrote past its counters");
  return {now.ok, differences};
}

struct Tally {
  uint64_t cases = 0, disagreements = 0, crafted = 0;
  std::map<Damage, std::pair<uint64_t, uint64_t>> by_damage;  // success, data error
  std::set<uint8_t> properties;

  void add(const Case& c, bool ok, bool agreed) {
    cases++;
    if (!agreed) disagreements++;
    if (c.crafted) crafted++;
    auto& [success, error] = by_damage[c.damage];
    (ok ? success : error)++;
    properties.insert(c.stream[0]);
  }
  void print(uint64_t seed, double seconds) const {
    std::cout << "seed " << seed << ": " << cases << " cases in " << seconds << " s (" << cases - crafted
              << " from lzma_alone's streams, " << crafted << " crafted; " << properties.size()
              << " of the 225 properties bytes)\n";
    uint64_t success = 0, error = 0;
    for (const auto& [damage, outcomes] : by_damage) {
      std::cout << "  " << to_string(damage) << ": success " << outcomes.first << ", data error " << outcomes.second
                << "\n";
      success += outcomes.first;
      error += outcomes.second;
    }
    std::cout << "  all: success " << success << ", data error " << error << "\n";
    std::cout << disagreements << " disagreements\n";
  }
};

void print_disagreement(const Options& o, uint64_t index, const Case& c, const std::vector<std::string>& differences) {
  std::cout << "DISAGREEMENT in case " << index << " (" << to_string(c.damage) << "; " << c.description << "):\n";
  for (const std::string& d : differences) std::cout << "  - " << d << "\n";
  std::cout << "  reproduce: decoder_differential --seed " << o.seed << " --case " << index << " --save case.lzma\n";
}

int run_one(const Options& o, const std::vector<std::vector<uint8_t>>& encoded) {
  const Case c = draw_case(encoded, o.seed, *o.single_case);
  std::cout << "case " << *o.single_case << " of seed " << o.seed << ": " << to_string(c.damage) << "; "
            << c.description << " (" << c.stream.size() << " bytes)\n";
  if (!o.save.empty()) {
    std::ofstream out(o.save, std::ios::binary);
    out.write(reinterpret_cast<const char*>(c.stream.data()), std::streamsize(c.stream.size()));
    if (!out) {
      std::cerr << "decoder_differential: cannot write " << o.save << "\n";
      return 2;
    }
    std::cout << "stream written to " << o.save << "\n";
  }
  const Comparison result = compare(c);
  std::cout << "ended in " << (result.ok ? "success" : "the data error") << "\n";
  if (result.differences.empty()) return 0;
  print_disagreement(o, *o.single_case, c, result.differences);
  return 1;
}

int run_campaign(const Options& o, const std::vector<std::vector<uint8_t>>& encoded) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  Tally tally;
  for (uint64_t index = 0; !(o.count && index >= *o.count) && !(o.seconds && elapsed() >= *o.seconds); index++) {
    const Case c = draw_case(encoded, o.seed, index);
    const Comparison result = compare(c);
    if (!result.differences.empty()) print_disagreement(o, index, c, result.differences);
    tally.add(c, result.ok, result.differences.empty());
  }
  tally.print(o.seed, elapsed());
  return tally.disagreements == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parse(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    const std::vector<std::vector<uint8_t>> encoded = encoder_streams();
    return options->single_case ? run_one(*options, encoded) : run_campaign(*options, encoded);
  } catch (const std::exception& e) {
    std::cerr << "decoder_differential: " << e.what() << "\n";
    return 2;
  }
}
