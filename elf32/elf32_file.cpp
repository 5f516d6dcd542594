/*
 * Parses an ELF file once, in the constructor, into lists of segments, sections and symbols that
 * the lookups then search from the front. Fields are assembled from single bytes, so the host's
 * byte order and alignment do not matter, and a read past the file's end throws. Sections come
 * before section names and symbols, because both find their strings through the section table.
 */
#include "elf32/elf32_file.h"

#include "hostlib/file_bytes.h"

#include <stdexcept>

namespace elf32 {
namespace {

constexpr uint32_t kSymtab = 2;

struct Reader {
  const std::vector<uint8_t>& b;
  // The sum is 64 bits wide and cannot wrap: offset 0xFFFFFFFF with size 4 gives 0x100000003 and
  // is refused, where 32 bits would give 3.
  void need(uint64_t offset, uint64_t size) const {
    if (offset + size > b.size()) throw std::runtime_error("ELF file is truncated or a table lies outside it");
  }
  uint8_t u8(uint32_t o) const { need(o, 1); return b[o]; }
  uint16_t u16(uint32_t o) const { need(o, 2); return uint16_t(b[o] | b[o + 1] << 8); }
  uint32_t u32(uint32_t o) const {
    need(o, 4);
    return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24;
  }
  // Ends at a NUL or at the table's end, so an unterminated last name does not run on into the
  // bytes behind the table.
  std::string str(uint32_t table, uint32_t table_size, uint32_t index) const {
    if (index >= table_size) throw std::runtime_error("ELF string index lies outside its table");
    std::string s;
    for (uint32_t o = table + index; o < table + table_size && u8(o) != 0; o++) s += char(b[o]);
    return s;
  }
};

}  // namespace

File::File(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
  // Reads the member, since the parameter has been moved from.
  const Reader r{bytes_};
  r.need(0, 52);
  if (!(r.u8(0) == 0x7F && r.u8(1) == 'E' && r.u8(2) == 'L' && r.u8(3) == 'F'))
    throw std::runtime_error("not an ELF file (no ELF magic)");
  if (r.u8(4) != 1 || r.u8(5) != 1) throw std::runtime_error("not a 32-bit little-endian ELF file");
  type_ = r.u16(16);
  machine_ = r.u16(18);
  entry_ = r.u32(24);
  const uint32_t phoff = r.u32(28), shoff = r.u32(32);
  const uint16_t phentsize = r.u16(42), phnum = r.u16(44);
  const uint16_t shentsize = r.u16(46), shnum = r.u16(48), shstrndx = r.u16(50);

  for (uint32_t i = 0; i < phnum; i++) {
    const uint32_t o = phoff + i * phentsize;
    segments_.push_back({r.u32(o), r.u32(o + 4), r.u32(o + 8), r.u32(o + 12), r.u32(o + 16),
                         r.u32(o + 20), r.u32(o + 24), r.u32(o + 28)});
  }
  for (uint32_t i = 0; i < shnum; i++) {
    const uint32_t o = shoff + i * shentsize;
    sections_.push_back({"", r.u32(o + 4), r.u32(o + 8), r.u32(o + 12), r.u32(o + 16), r.u32(o + 20),
                         r.u32(o + 24), r.u32(o + 28), r.u32(o + 32), r.u32(o + 36)});
  }
  // Names wait until here because the table holding them is itself a section, possibly a later
  // one. An index out of range leaves the names empty and is no error.
  if (shstrndx < sections_.size()) {
    const Section& names = sections_[shstrndx];
    for (uint32_t i = 0; i < shnum; i++)
      sections_[i].name = r.str(names.offset, names.size, r.u32(shoff + i * shentsize));
  }
  for (const Section& s : sections_) {
    if (s.type != kSymtab || s.link >= sections_.size()) continue;
    const Section& strtab = sections_[s.link];
    // An entry takes 16 bytes and a shorter tail is ignored: a size of 40 gives two symbols.
    for (uint32_t o = s.offset; o + 16 <= s.offset + s.size; o += 16)
      symbols_.push_back({r.str(strtab.offset, strtab.size, r.u32(o)), r.u32(o + 4), r.u32(o + 8),
                          r.u8(o + 12), r.u8(o + 13), r.u16(o + 14)});
  }
}

File File::read(const std::string& path) { return File(file_bytes::read(path)); }

// With duplicate names the first in table order wins.
std::optional<uint32_t> File::find_symbol(const std::string& name) const {
  for (const Symbol& s : symbols_)
    if (s.name == name) return s.value;
  return std::nullopt;
}

uint32_t File::symbol(const std::string& name) const {
  if (auto v = find_symbol(name)) return *v;
  throw std::runtime_error("ELF file has no symbol " + name);
}

// The pointer leads into sections_, so it must not outlive this File; null means no such section.
const Section* File::find_section(const std::string& name) const {
  for (const Section& s : sections_)
    if (s.name == name) return &s;
  return nullptr;
}

// Returns filesz bytes only; where memsz is larger, the caller has to supply the rest. Throws when
// the range leaves the file.
std::vector<uint8_t> File::segment_bytes(const Segment& s) const {
  Reader{bytes_}.need(s.offset, s.filesz);
  return {bytes_.begin() + s.offset, bytes_.begin() + s.offset + s.filesz};
}

}  // namespace elf32
