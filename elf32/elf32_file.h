// Reads 32-bit little-endian ELF files on the host: the loadable segments,
// the sections and the symbol table. Used by the emulated board, the image
// tool and the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace elf32 {

struct Segment {
  uint32_t type, offset, vaddr, paddr, filesz, memsz, flags, align;
};

struct Section {
  std::string name;
  uint32_t type, flags, addr, offset, size, link, info, addralign, entsize;
};

struct Symbol {
  std::string name;
  uint32_t value, size;
  uint8_t info, other;
  uint16_t shndx;
};

class File {
 public:
  // Throws std::runtime_error when the bytes are no ELF32 little-endian file
  // or a table lies outside them.
  explicit File(std::vector<uint8_t> bytes);
  static File read(const std::string& path);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  uint16_t type() const { return type_; }
  uint16_t machine() const { return machine_; }
  uint32_t entry() const { return entry_; }
  const std::vector<Segment>& segments() const { return segments_; }
  const std::vector<Section>& sections() const { return sections_; }
  const std::vector<Symbol>& symbols() const { return symbols_; }

  std::optional<uint32_t> find_symbol(const std::string& name) const;
  uint32_t symbol(const std::string& name) const;  // throws when missing
  const Section* find_section(const std::string& name) const;

  // The file bytes of a segment.
  std::vector<uint8_t> segment_bytes(const Segment& s) const;

 private:
  std::vector<uint8_t> bytes_;
  uint16_t type_ = 0, machine_ = 0;
  uint32_t entry_ = 0;
  std::vector<Segment> segments_;
  std::vector<Section> sections_;
  std::vector<Symbol> symbols_;
};

}  // namespace elf32
