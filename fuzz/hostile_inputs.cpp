#include "fuzz/hostile_inputs.h"
#include "fuzz/stream_words.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "config/settings.h"
#include "fuzz/case_random.h"
#include "mkimage/build_image.h"
#include "mkimage/stream_check.h"
#include "tests/support/lzma_alone_tool.h"
#include "mkimage/stream_header.h"

namespace mkbootimage_campaign {
namespace {

using campaign::below;
using campaign::set_word;

// The stated size is eight bytes, low word here and high word at offset 9, after the properties
// byte and the four-byte dictionary size.
constexpr size_t kKernelSizeOffset = 5;
constexpr size_t kHighSizeOffset = 9;

// Relative to the case directory, where the command runs.
const std::string kKernelPath = "in/kernel.bin";
const std::string kStreamPath = "in/stream.lzma";
const std::string kElfPath = "out/boot.elf";
const std::string kRawPath = "out/boot.bin";
const std::string kBystander = "out/keep.txt";  // a file already there, to be left alone


void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file of `size` bytes that starts with `head`; the rest is a hole.
void write_sparse(const std::string& path, const std::vector<uint8_t>& head, uint64_t size) {
  // Order matters: write_file() empties the file and writes the head, and only then does
  // truncate() stretch it. The size must not be below the head's length, or the head would be cut.
  write_file(path, head);
  if (truncate(path.c_str(), off_t(size)) != 0) throw std::runtime_error("cannot size " + path);
}

// Runs of a few repeated byte strings among noise, so it packs somewhat.
std::vector<uint8_t> random_kernel(std::mt19937_64& rng) {
  // The inner draw picks the range, so half the kernels have 1 to 64 bytes and the others 1 to
  // 65536. The added 1 keeps the kernel from being empty, which is a case of its own.
  const size_t size = 1 + below(rng, below(rng, 2) ? 64 : 64 * 1024);
  std::vector<uint8_t> kernel;
  while (kernel.size() < size) {
    // The length 8 has to be given because the string holds a zero byte, where the constructor
    // would otherwise stop. A whole string may overshoot the size by up to 7 bytes, which the
    // resize below cuts off.
    if (below(rng, 3) == 0) kernel.push_back(uint8_t(rng()));
    else for (char c : std::string("\x27\xbd\xff\xe0\x8f\xbf\x00\x1c", 8)) kernel.push_back(uint8_t(c));
  }
  kernel.resize(size);
  return kernel;
}

// A few good streams, packed once.
const std::vector<std::vector<uint8_t>>& good_streams() {
  static const std::vector<std::vector<uint8_t>> streams = [] {
    // A fixed seed, not the case's generator: the streams are the same in every run, so a case
    // repeated alone gets the same inputs whichever case happens to build them.
    std::mt19937_64 rng(7);
    std::vector<std::vector<uint8_t>> s;
    s.push_back(lzma_craft::lzma_alone_encode({'k'}, "-lc3 -lp0 -pb2 -d16"));
    s.push_back(lzma_craft::lzma_alone_encode(random_kernel(rng), "-lc1 -lp2 -pb2 -d21"));
    s.push_back(lzma_craft::lzma_alone_encode(std::vector<uint8_t>(3000, 0x5A), "-lc0 -lp0 -pb0 -d12"));
    return s;
  }();
  return streams;
}

const std::vector<uint8_t>& good_stream(std::mt19937_64& rng) {
  return good_streams()[below(rng, good_streams().size())];
}

size_t loader_length() {
  // Worked out at the first call and kept, since stream_usable() asks for it again and again.
  static const size_t length = bootimage::loader_length();
  return length;
}

// Files of other kinds, by the magic numbers their formats publish, and the
// word the command's refusal must use for each.
struct OtherFormat {
  const char* word;
  std::vector<uint8_t> magic;
};

const std::vector<OtherFormat>& other_formats() {
  static const std::vector<OtherFormat> formats = {
      {"ELF", {0x7F, 'E', 'L', 'F'}},       {"gzip", {0x1F, 0x8B}},
      {"xz", {0xFD, '7', 'z', 'X', 'Z', 0}}, {"bzip2", {'B', 'Z', 'h', '9'}},
      {"zstd", {0x28, 0xB5, 0x2F, 0xFD}},   {"lz4", {0x04, 0x22, 0x4D, 0x18}},
      {"lz4", {0x02, 0x21, 0x4C, 0x18}},    {"U-Boot", {0x27, 0x05, 0x19, 0x56}},
  };
  return formats;
}

bool has_other_format_magic(const std::vector<uint8_t>& bytes) {
  for (const OtherFormat& f : other_formats())
    if (bytes.size() >= f.magic.size() && std::equal(f.magic.begin(), f.magic.end(), bytes.begin())) return true;
  return false;
}

// Whether the loader's decoder, run as at boot over a window of the stated
// size, gives all of it: no data error and no end marker before the size.
bool unpacks_whole(const std::vector<uint8_t>& stream) {
  const bootimage::HostUnpacking u = bootimage::unpack_on_host(stream);
  return !u.data_error && !u.ended_early();
}

// Whether the command may take this stream as it is, by its documented
// rules: no other format's magic, a 13-byte header, properties below 225,
// the size stated (high word zero) from 1 to 0x01FFF000, an image that fits
// below the link address, and data that unpack to the whole stated size.
bool stream_usable(const std::vector<uint8_t>& stream) {
  if (has_other_format_magic(stream)) return false;
  if (stream.size() < bootimage::kStreamHeaderSize || stream[0] >= bootimage::kPropertiesLimit) return false;
  uint64_t size = 0;
  for (int i = 7; i >= 0; i--) size = size << 8 | stream[kKernelSizeOffset + i];
  return size >= 1 && size <= MAX_KERNEL_SIZE && loader_length() + stream.size() <= MAX_IMAGE_SIZE &&
         unpacks_whole(stream);
}

// Common beginning of every case. The in and out directories must already exist, as write_file()
// does not create them.
HostileCase start(const CaseDirectory& dir) {
  HostileCase c;
  c.setting.directory = dir.root;
  c.setting.tmpdir = dir.tmp;
  write_file(dir.root + "/" + kBystander, {'k', 'e', 'e', 'p', '\n'});
  return c;
}

// -o, --raw or both, at their usual places; sometimes over an older file.
void ask_outputs(HostileCase& c, const CaseDirectory& dir, std::mt19937_64& rng) {
  // 0 asks for the ELF file alone, 1 for the raw file alone and 2 for both. The older file below
  // is written whatever was drawn, so with 1 it lies at a path the command was not asked to write.
  const uint64_t which = below(rng, 3);
  if (which != 1) c.elf_output = kElfPath;
  if (which != 0) c.raw_output = kRawPath;
  if (below(rng, 3) == 0) write_file(dir.root + "/" + kElfPath, {'o', 'l', 'd', '\n'});
}

// Turns the chosen paths into arguments, so both must be final by now. Call it once per case; a
// second call would repeat the options.
void add_output_args(HostileCase& c) {
  if (!c.elf_output.empty()) c.args.insert(c.args.end(), {"-o", c.elf_output});
  if (!c.raw_output.empty()) c.args.insert(c.args.end(), {"--raw", c.raw_output});
}

// A kernel file the command must pack, sometimes with packing options.
HostileCase kernel_case(const CaseDirectory& dir, std::mt19937_64& rng,
                        const std::vector<uint8_t>& kernel) {
  // Leaves must_write to the caller, because the same steps serve a kernel that must be packed and
  // an empty one that must be refused.
  HostileCase c = start(dir);
  write_file(dir.root + "/" + kKernelPath, kernel);
  c.args = {kKernelPath};
  if (below(rng, 2)) {
    // Draws lc from 0 to 8, lp and pb from 0 to 4, and the dictionary bits from 12 to 21. An end
    // marker is asked for only along with these.
    const std::string lc = std::to_string(below(rng, 9)), lp = std::to_string(below(rng, 5)),
                      pb = std::to_string(below(rng, 5)), dict = std::to_string(12 + below(rng, 10));
    c.args.insert(c.args.end(), {"--lc", lc, "--lp", lp, "--pb", pb, "--dict-bits", dict});
    if (below(rng, 2)) c.args.push_back("--end-marker");
  }
  c.kernel = kernel;
  c.description = std::to_string(kernel.size()) + "-byte kernel";
  return c;
}

// The expected result is worked out from the bytes passed in, so any edit to the stream has to be
// made before this call. A refused stream must at least be named by its path; callers append the
// reason when they expect a particular one.
HostileCase stream_case(const CaseDirectory& dir, const std::vector<uint8_t>& stream) {
  HostileCase c = start(dir);
  write_file(dir.root + "/" + kStreamPath, stream);
  c.args = {"--stream", kStreamPath};
  c.stream = stream;
  c.must_write = stream_usable(stream);
  if (!c.must_write) c.named = {kStreamPath};
  c.description = std::to_string(stream.size()) + "-byte stream";
  return c;
}

// A good input, kernel or stream, for the cases about outputs.
HostileCase good_input_case(const CaseDirectory& dir, std::mt19937_64& rng) {
  if (below(rng, 2)) return stream_case(dir, good_stream(rng));
  HostileCase c = kernel_case(dir, rng, random_kernel(rng));
  c.must_write = !has_other_format_magic(*c.kernel);
  return c;
}

// Puts one output, the ELF wrapper or the raw image, at `place`, and the
// other (if any) where it is fine.
void put_an_output_at(HostileCase& c, std::mt19937_64& rng, const std::string& place) {
  if (below(rng, 2)) {
    c.elf_output = place;
    if (below(rng, 2)) c.raw_output = kRawPath;
  } else {
    c.raw_output = place;
    if (below(rng, 2)) c.elf_output = kElfPath;
  }
  c.description += ", output at " + place;
  add_output_args(c);
}

// A refusal because of this output place, the other output (if any) fine.
HostileCase bad_output_case(const CaseDirectory& dir, std::mt19937_64& rng,
                            const std::string& place) {
  HostileCase c = good_input_case(dir, rng);
  c.must_write = false;
  c.named = {place};
  put_an_output_at(c, rng, place);
  return c;
}

// ---- The kinds ----

HostileCase kernel_random_bytes(const CaseDirectory& dir, std::mt19937_64& rng) {
  HostileCase c = kernel_case(dir, rng, random_kernel(rng));
  // Random bytes that happen to start with a magic number are refused. (An
  // LZMA header an encoder writes, refused too, is too unlikely to arise.)
  c.must_write = !has_other_format_magic(*c.kernel);
  if (!c.must_write) c.named = {kKernelPath};
  ask_outputs(c, dir, rng);
  add_output_args(c);
  return c;
}

// The file exists but has no bytes, and the message must say so whether or not packing options
// were drawn.
HostileCase kernel_empty(const CaseDirectory& dir, std::mt19937_64& rng) {
  HostileCase c = kernel_case(dir, rng, {});
  c.named = {kKernelPath, "empty"};
  ask_outputs(c, dir, rng);
  add_output_args(c);
  return c;
}

// An input the command cannot take as a kernel or as a stream: it must
// refuse it, naming the path and the reason.
HostileCase unusable_input_case(const CaseDirectory& dir, std::mt19937_64& rng, const std::string& path,
                                const std::string& reason) {
  // Does not create the input: the caller makes sure that the path has, or lacks, what the reason
  // speaks of.
  HostileCase c = start(dir);
  c.args = {path};
  // Goes in front of the path, as the option takes the path as its value. The same refusal is
  // expected in both roles.
  if (below(rng, 2)) c.args.insert(c.args.begin(), "--stream");
  // Both spellings of the directory are expected to be reported without the slash.
  c.named = {path == "in/" ? "in" : path, reason};
  ask_outputs(c, dir, rng);
  add_output_args(c);
  return c;
}

HostileCase kernel_directory(const CaseDirectory& dir, std::mt19937_64& rng) {
  const std::string path = below(rng, 2) ? "in" : "in/";
  return unusable_input_case(dir, rng, path, "directory");
}

HostileCase kernel_missing(const CaseDirectory& dir, std::mt19937_64& rng) {
  // The reason is the C library's own text for the error, so it follows the system the campaign
  // runs on.
  return unusable_input_case(dir, rng, "in/missing.bin", strerror(ENOENT));
}

HostileCase kernel_too_long(const CaseDirectory& dir, std::mt19937_64& rng) {
  HostileCase c = start(dir);
  // Half the cases are exactly one byte over the limit, where an off-by-one would show; the others
  // add up to 0xFFFFF more.
  const uint64_t size = MAX_KERNEL_SIZE + 1 + below(rng, 2) * below(rng, 1u << 20);
  write_sparse(dir.root + "/" + kKernelPath, {0x27, 0xbd}, size);
  c.args = {kKernelPath};
  // The limit as the message must print it; it has to be kept in step with MAX_KERNEL_SIZE.
  c.named = {kKernelPath, "0x01FFF000"};
  c.description = std::to_string(size) + " bytes";
  ask_outputs(c, dir, rng);
  add_output_args(c);
  return c;
}

HostileCase kernel_not_regular(const CaseDirectory& dir, std::mt19937_64& rng) {
  // One device reads as empty and the other never ends, yet both must be refused for their type,
  // not for what reading them gives.
  const std::string device = below(rng, 2) ? "/dev/null" : "/dev/zero";
  return unusable_input_case(dir, rng, device, "not a regular file");
}

HostileCase kernel_fifo(const CaseDirectory& dir, std::mt19937_64& rng) {
  if (mkfifo((dir.root + "/in/pipe").c_str(), 0644) != 0) throw std::runtime_error("cannot make a fifo");
  HostileCase c = unusable_input_case(dir, rng, "in/pipe", "not a regular file");
  // Opening a fifo for reading blocks while nobody writes to it. A command that does so is killed
  // after 10 seconds instead of the default 60.
  c.setting.time_limit_seconds = 10;
  return c;
}

HostileCase stream_truncated_header(const CaseDirectory& dir, std::mt19937_64& rng) {
  std::vector<uint8_t> stream = good_stream(rng);
  // Leaves 0 to 12 bytes, always short of the 13-byte header. Length 0 has its own expected
  // reason.
  stream.resize(below(rng, bootimage::kStreamHeaderSize));
  HostileCase c = stream_case(dir, stream);
  c.named.push_back(stream.empty() ? "empty" : "13-byte header");
  ask_outputs(c, dir, rng);
  add_output_args(c);
  return c;
}

HostileCase stream_huge_size(const CaseDirectory& dir, std::mt19937_64& rng) {
  std::vector<uint8_t> stream = good_stream(rng);
  // In turn: one past the limit; anything from there up to 0xFFFFFFFE; all 64 bits set; and a
  // single bit in the high word with a good low word, which a check of the low word alone would
  // let through.
  switch (below(rng, 4)) {
    case 0: set_word(stream, kKernelSizeOffset, MAX_KERNEL_SIZE + 1); break;
    case 1: set_word(stream, kKernelSizeOffset, MAX_KERNEL_SIZE + 1 + uint32_t(below(rng, 0xFE000FFE))); break;
    case 2: set_word(stream, kKernelSizeOffset, 0xFFFFFFFF), set_word(stream, kHighSizeOffset, 0xFFFFFFFF); break;
    default: set_word(stream, kHighSizeOffset, 1u << below(rng, 32)); break;
  }
  HostileCase c = stream_case(dir, stream);
  ask_outputs(c, dir, rng);
  add_output_args(c);
  return c;
}

HostileCase stream_zero_size(const CaseDirectory& dir, std::mt19937_64& rng) {
  std::vector<uint8_t> stream = good_stream(rng);
  // Zero falls below the smallest size stream_usable() accepts, while the rest of the stream stays
  // as packed.
  set_word(stream, kKernelSizeOffset, 0);
  HostileCase c = stream_case(dir, stream);
  ask_outputs(c, dir, rng);
  add_output_args(c);
  return c;
}

HostileCase stream_bad_properties(const CaseDirectory& dir, std::mt19937_64& rng) {
  std::vector<uint8_t> stream = good_stream(rng);
  // With the limit at 225 this gives 225 to 255, so the cast to a byte never wraps back into the
  // valid range.
  stream[0] = uint8_t(bootimage::kPropertiesLimit + below(rng, 256 - bootimage::kPropertiesLimit));
  HostileCase c = stream_case(dir, stream);
  c.named.push_back("properties");
  ask_outputs(c, dir, rng);
  add_output_args(c);
  return c;
}

HostileCase stream_one_byte_edit(const CaseDirectory& dir, std::mt19937_64& rng) {
  std::vector<uint8_t> stream = good_stream(rng);
  // A quarter of the cases aim at the 13 header bytes, which a draw over the whole stream would
  // seldom hit.
  const size_t at = below(rng, 4) == 0 ? below(rng, bootimage::kStreamHeaderSize) : below(rng, stream.size());
  // Adding 1 to 255 modulo 256 always changes the byte: 0x5D plus 255 becomes 0x5C. An edit behind
  // the header still expects an image, because stream_usable() does not look at the packed data.
  stream[at] = uint8_t(stream[at] + 1 + below(rng, 255));
  HostileCase c = stream_case(dir, stream);
  c.description += ", byte " + std::to_string(at) + " set to " + std::to_string(stream[at]);
  ask_outputs(c, dir, rng);
  add_output_args(c);
  return c;
}

HostileCase stream_random_bytes(const CaseDirectory& dir, std::mt19937_64& rng) {
  // Half the streams are 0 to 39 bytes long, around the header's length. Nearly all the longer
  // ones fail too, since a random 64-bit size is hardly ever within the limit.
  std::vector<uint8_t> stream(below(rng, 2) ? below(rng, 40) : below(rng, 8192));
  for (uint8_t& b : stream) b = uint8_t(rng());
  HostileCase c = stream_case(dir, stream);
  ask_outputs(c, dir, rng);
  add_output_args(c);
  return c;
}

HostileCase stream_random_data(const CaseDirectory& dir, std::mt19937_64& rng) {
  const std::vector<uint8_t>& good = good_stream(rng);
  // Keeping a good header gets the noise past the header checks that stop most wholly random
  // streams. Even no data at all after it is usable by the command's rules.
  std::vector<uint8_t> stream(good.begin(), good.begin() + bootimage::kStreamHeaderSize);
  for (uint64_t n = below(rng, 4096); n > 0; n--) stream.push_back(uint8_t(rng()));
  HostileCase c = stream_case(dir, stream);
  ask_outputs(c, dir, rng);
  add_output_args(c);
  return c;
}

// The control among the stream kinds: nothing is altered, so a refusal here means the command
// rejects good input.
HostileCase stream_intact(const CaseDirectory& dir, std::mt19937_64& rng) {
  HostileCase c = stream_case(dir, good_stream(rng));
  ask_outputs(c, dir, rng);
  add_output_args(c);
  return c;
}

HostileCase stream_too_long(const CaseDirectory& dir, std::mt19937_64& rng) {
  HostileCase c = start(dir);
  const std::vector<uint8_t>& good = good_stream(rng);
  const std::vector<uint8_t> head(good.begin(), good.begin() + bootimage::kStreamHeaderSize);
  // The smallest size makes loader and stream together exactly one byte longer than
  // MAX_IMAGE_SIZE. The good header leaves the length as the only reason to refuse.
  const uint64_t size = MAX_IMAGE_SIZE - loader_length() + 1 + below(rng, 2) * below(rng, 1u << 16);
  write_sparse(dir.root + "/" + kStreamPath, head, size);
  c.args = {"--stream", kStreamPath};
  c.named = {"the stream", "longer than"};
  c.description = std::to_string(size) + "-byte stream";
  ask_outputs(c, dir, rng);
  add_output_args(c);
  return c;
}

// A file of another kind (an ELF file, a compressed file, a uImage, or an
// LZMA stream) given as the kernel: refused, saying what it is.
HostileCase kernel_other_format(const CaseDirectory& dir, std::mt19937_64& rng) {
  const size_t which = below(rng, other_formats().size() + 1);
  std::vector<uint8_t> file;
  std::string word = "LZMA";
  if (which < other_formats().size()) {
    file = other_formats()[which].magic;
    word = other_formats()[which].word;
    for (uint64_t n = below(rng, 4096); n > 0; n--) file.push_back(uint8_t(rng()));
  } else {
    file = good_stream(rng);
  }
  HostileCase c = kernel_case(dir, rng, file);
  c.named = {kKernelPath, word};
  c.description += " (" + word + ")";
  ask_outputs(c, dir, rng);
  add_output_args(c);
  return c;
}

// A file of another kind given with --stream: refused, saying what it is.
HostileCase stream_other_format(const CaseDirectory& dir, std::mt19937_64& rng) {
  const OtherFormat& format = other_formats()[below(rng, other_formats().size())];
  std::vector<uint8_t> file = format.magic;
  for (uint64_t n = below(rng, 4096); n > 0; n--) file.push_back(uint8_t(rng()));
  HostileCase c = stream_case(dir, file);
  c.named = {kStreamPath, format.word};
  c.description += " (" + std::string(format.word) + ")";
  ask_outputs(c, dir, rng);
  add_output_args(c);
  return c;
}

// An output that is the input file by another name: the same spelling, a
// hard link, a symbolic link, a path through another directory. Refused,
// with the input left whole.
HostileCase output_is_the_input(const CaseDirectory& dir, std::mt19937_64& rng) {
  HostileCase c = good_input_case(dir, rng);
  const std::string input = c.kernel ? kKernelPath : kStreamPath;
  std::string place;
  switch (below(rng, 4)) {
    case 0: place = input; break;
    case 1: place = "./" + input; break;
    case 2: place = "out/../" + input; break;
    default: {
      place = "out/input-link";
      const std::string link_path = dir.root + "/" + place;
      const bool made = below(rng, 2) ? link((dir.root + "/" + input).c_str(), link_path.c_str()) == 0
                                      : symlink(("../" + input).c_str(), link_path.c_str()) == 0;
      if (!made) throw std::runtime_error("cannot link to the input: " + std::string(strerror(errno)));
      break;
    }
  }
  c.must_write = false;
  c.named = {place, "input file"};
  put_an_output_at(c, rng, place);
  return c;
}

HostileCase output_under_a_file(const CaseDirectory& dir, std::mt19937_64& rng) {
  // Uses a regular file as if it were a directory, so the path cannot be created, and the file
  // itself must survive the attempt.
  return bad_output_case(dir, rng, kBystander + "/boot.elf");
}

HostileCase output_in_proc(const CaseDirectory& dir, std::mt19937_64& rng) {
  // Even root cannot create files in these places, so the refusal does not depend on who runs the
  // campaign.
  const char* const places[] = {"/proc/boot.elf", "/proc/self/boot.elf", "/proc/sys/boot.elf"};
  return bad_output_case(dir, rng, places[below(rng, 3)]);
}

HostileCase output_a_directory(const CaseDirectory& dir, std::mt19937_64& rng) {
  mkdir((dir.root + "/out/sub").c_str(), 0755);
  HostileCase c = bad_output_case(dir, rng, "out/sub");
  // Has to follow bad_output_case(), which sets the list afresh.
  c.named.push_back("directory");
  return c;
}

HostileCase output_no_file_name(const CaseDirectory& dir, std::mt19937_64& rng) {
  // A trailing slash leaves no file name to write to, whether or not the part before it exists.
  return bad_output_case(dir, rng, below(rng, 2) ? "out/" : "out/boot.elf/");
}

HostileCase output_missing_directory(const CaseDirectory& dir, std::mt19937_64& rng) {
  // The command must refuse and not create the missing directory.
  return bad_output_case(dir, rng, "out/missing/boot.elf");
}

HostileCase output_a_fifo(const CaseDirectory& dir, std::mt19937_64& rng) {
  if (mkfifo((dir.root + "/out/pipe").c_str(), 0644) != 0) throw std::runtime_error("cannot make a fifo");
  HostileCase c = bad_output_case(dir, rng, "out/pipe");
  c.named.push_back("not a regular file");
  return c;
}

// Root writes anywhere, so the command runs as nobody for this one.
HostileCase output_read_only_directory(const CaseDirectory& dir, std::mt19937_64& rng) {
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) throw std::runtime_error("there is no user nobody");
  HostileCase c = bad_output_case(dir, rng, "out/image.elf");
  // The message must name the directory that cannot be written, not the file asked for, so this
  // replaces the list.
  c.named = {"out", strerror(EACCES)};
  chmod(dir.out.c_str(), 0555);
  // The other user still needs a scratch directory it can write to; otherwise the run could fail
  // there and never reach the read-only one.
  chmod(dir.tmp.c_str(), 01777);
  c.setting.user = std::make_pair(uint32_t(nobody->pw_uid), uint32_t(nobody->pw_gid));
  return c;
}

// A file system that will not take the whole file: every write past the
// limit fails. The linker's scratch output is always the largest file, so
// this checks how the command copes when one of its tools cannot write.
HostileCase output_file_size_limit(const CaseDirectory& dir, std::mt19937_64& rng) {
  HostileCase c = good_input_case(dir, rng);
  ask_outputs(c, dir, rng);
  add_output_args(c);
  // From 0 to 65535 bytes, so writes may fail at once or only part of the way through.
  c.setting.file_size_limit = below(rng, 1u << 16);
  c.description += ", file size limit " + std::to_string(*c.setting.file_size_limit);
  c.must_write = false;
  return c;
}

HostileCase output_same_file_twice(const CaseDirectory& dir, std::mt19937_64& rng) {
  HostileCase c = good_input_case(dir, rng);
  c.elf_output = kElfPath;
  c.raw_output = kElfPath;
  add_output_args(c);
  c.must_write = false;
  // Two outputs at one path are refused with status 2, set here in place of the status the case
  // starts with.
  c.refusal_status = 2;
  c.named = {"same file"};
  return c;
}

HostileCase output_same_file_by_two_names(const CaseDirectory& dir, std::mt19937_64& rng) {
  HostileCase c = good_input_case(dir, rng);
  c.elf_output = kElfPath;
  // The two names differ as text, so comparing the strings is not enough. Neither exists when the
  // command starts.
  c.raw_output = "./" + kElfPath;
  add_output_args(c);
  c.must_write = false;
  c.refusal_status = 2;
  c.named = {kElfPath, "same file"};
  return c;
}

HostileCase output_replaces_a_file(const CaseDirectory& dir, std::mt19937_64& rng) {
  HostileCase c = good_input_case(dir, rng);
  // An image shorter than these 100000 bytes, written without emptying the file first, would leave
  // old bytes at its end. Success is still expected, as good_input_case() set it.
  write_file(dir.root + "/" + kElfPath, std::vector<uint8_t>(100000, 'x'));
  c.elf_output = kElfPath;
  if (below(rng, 2)) c.raw_output = kRawPath;
  add_output_args(c);
  return c;
}

}  // namespace

std::vector<Kind> hostile_kinds(const std::vector<std::string>& skip) {
  const Kind all[] = {
      {"kernel-random", kernel_random_bytes},
      {"kernel-empty", kernel_empty},
      {"kernel-directory", kernel_directory},
      {"kernel-missing", kernel_missing},
      {"kernel-too-long", kernel_too_long},
      {"kernel-device", kernel_not_regular},
      {"kernel-fifo", kernel_fifo},
      {"stream-truncated-header", stream_truncated_header},
      {"stream-huge-size", stream_huge_size},
      {"stream-zero-size", stream_zero_size},
      {"stream-bad-properties", stream_bad_properties},
      {"stream-one-byte-edit", stream_one_byte_edit},
      {"stream-random-bytes", stream_random_bytes},
      {"stream-random-data", stream_random_data},
      {"stream-intact", stream_intact},
      {"stream-too-long", stream_too_long},
      {"kernel-other-format", kernel_other_format},
      {"stream-other-format", stream_other_format},
      {"output-under-a-file", output_under_a_file},
      {"output-in-proc", output_in_proc},
      {"output-directory", output_a_directory},
      {"output-no-file-name", output_no_file_name},
      {"output-missing-directory", output_missing_directory},
      {"output-fifo", output_a_fifo},
      {"output-read-only-as-nobody", output_read_only_directory},
      {"output-file-size-limit", output_file_size_limit},
      {"output-same-file-twice", output_same_file_twice},
      {"output-same-file-by-two-names", output_same_file_by_two_names},
      {"output-replaces-a-file", output_replaces_a_file},
      {"output-is-the-input", output_is_the_input},
  };
  std::vector<Kind> kinds;
  for (const Kind& k : all)
    if (std::find(skip.begin(), skip.end(), k.name) == skip.end()) kinds.push_back(k);
  return kinds;
}

}  // namespace mkbootimage_campaign
