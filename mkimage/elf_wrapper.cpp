/*
 * Lays out a little-endian 32-bit MIPS ELF file around an image, in memory. make_elf_wrapper first
 * computes the offset of each table from the image's size, because the ELF header at the front
 * already has to state where the section headers at the end begin. Then the helpers append their
 * parts to one Writer in file order, and nothing is patched afterwards. The computed offsets hold
 * only while the parts are written in that order and at the sizes the constants give.
 */
#include "mkimage/elf_wrapper.h"

#include <stdexcept>
#include <string>

#include "config/settings.h"

namespace bootimage {
namespace {

// ELF constants (32-bit, little-endian, MIPS).
constexpr uint8_t kElfClass32 = 1, kElfDataLittleEndian = 1, kElfVersion = 1;
constexpr uint16_t kTypeExecutable = 2, kMachineMips = 8;
constexpr uint32_t kProgramLoad = 1;
constexpr uint32_t kSegmentReadable = 4, kSegmentExecutable = 1;
constexpr uint32_t kSectionProgbits = 1, kSectionSymtab = 2, kSectionStrtab = 3;
constexpr uint32_t kSectionAlloc = 2, kSectionExecInstr = 4;
// The high four bits are the binding and the low four the type: 0x03 is a local section symbol,
// 0x10 a global one without a type.
constexpr uint8_t kSymbolLocalSection = 0x03, kSymbolGlobalNoType = 0x10;
constexpr uint16_t kSectionAbsolute = 0xFFF1;

constexpr uint32_t kElfHeaderSize = 52, kProgramHeaderSize = 32, kSectionHeaderSize = 40;
constexpr uint32_t kSymbolSize = 16, kSymbolCount = 6;
constexpr uint32_t kSectionCount = 5;

// The image's place in the file: one page in, as the segment's alignment asks.
constexpr uint32_t kImageOffset = 0x1000;
constexpr uint32_t kLoadAddress = KERNEL_LOAD_ADDRESS;

// Section indexes, and the first global symbol's index.
constexpr uint16_t kTextIndex = 1, kSymtabIndex = 2, kStrtabIndex = 3, kShstrtabIndex = 4;
// ELF wants the local symbols ahead of the globals and this index in .symtab's header. Entries 0
// and 1 of symbol_table are local, so one more local symbol would move it to 3.
constexpr uint32_t kFirstGlobalSymbol = 2;

// .strtab: the symbols' names, each at the offset named beside it.
const char kSymbolNames[] = "\0startup\0_binary_loader_bin_size\0_binary_loader_bin_start\0_binary_loader_bin_end";
// Each offset is the previous one plus that name's length and its NUL: 1 + 7 + 1 = 9, then 9 + 23
// + 1 = 33. A name of another length shifts those after it, and the assertion sees only the total.
constexpr uint32_t kStartupName = 1, kSizeName = 9, kStartName = 33, kEndName = 58;
constexpr uint32_t kStrtabSize = sizeof kSymbolNames;  // with the last name's NUL
static_assert(kStrtabSize == 81);

// .shstrtab: the sections' names.
const char kSectionNames[] = "\0.symtab\0.strtab\0.shstrtab\0.text";
constexpr uint32_t kSymtabName = 1, kStrtabName = 9, kShstrtabName = 17, kTextName = 27;
constexpr uint32_t kShstrtabSize = sizeof kSectionNames;
static_assert(kShstrtabSize == 33);

constexpr uint32_t kSymtabSize = kSymbolSize * kSymbolCount;  // 96

constexpr uint32_t align4(uint32_t offset) { return (offset + 3) & ~3u; }

// Appends little-endian fields to the file.
class Writer {
 public:
  void u8(uint8_t v) { bytes_.push_back(v); }
  void u16(uint16_t v) {
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
  }
  void u32(uint32_t v) {
    u16(uint16_t(v));
    u16(uint16_t(v >> 16));
  }
  void bytes(const uint8_t* data, size_t size) { bytes_.insert(bytes_.end(), data, data + size); }
  // Resizing can also cut, so the offset must not lie before the current end. The callers pass
  // offsets rounded up from that end or, for the image, one past the 84 bytes of headers.
  void zeros_up_to(uint32_t offset) { bytes_.resize(offset, 0); }
  uint32_t offset() const { return uint32_t(bytes_.size()); }
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

void elf_header(Writer& w, uint32_t section_headers) {
  const uint8_t ident[16] = {0x7F, 'E', 'L', 'F', kElfClass32, kElfDataLittleEndian, kElfVersion};
  w.bytes(ident, sizeof ident);  // OS/ABI, ABI version and the padding are zero
  w.u16(kTypeExecutable);
  w.u16(kMachineMips);
  w.u32(kElfVersion);
  w.u32(kLoadAddress);  // entry: the image's first byte
  w.u32(kElfHeaderSize);  // the program header follows directly
  w.u32(section_headers);
  w.u32(0);  // flags
  w.u16(kElfHeaderSize);
  w.u16(kProgramHeaderSize);
  w.u16(1);
  w.u16(kSectionHeaderSize);
  w.u16(kSectionCount);
  w.u16(kShstrtabIndex);
}

void program_header(Writer& w, uint32_t image_size) {
  w.u32(kProgramLoad);
  w.u32(kImageOffset);
  w.u32(kLoadAddress);  // virtual
  w.u32(kLoadAddress);  // physical
  w.u32(image_size);    // in the file
  w.u32(image_size);    // in memory: nothing to clear
  w.u32(kSegmentReadable | kSegmentExecutable);
  // ELF wants file offset and address to agree modulo the alignment, so the load address has to be
  // a multiple of 0x1000.
  w.u32(kImageOffset);  // alignment
}

void symbol(Writer& w, uint32_t name, uint32_t value, uint8_t info, uint16_t section) {
  w.u32(name);
  w.u32(value);
  w.u32(0);  // size
  w.u8(info);
  w.u8(0);  // visibility: default
  w.u16(section);
}

void symbol_table(Writer& w, uint32_t image_size) {
  symbol(w, 0, 0, 0, 0);
  symbol(w, 0, kLoadAddress, kSymbolLocalSection, kTextIndex);
  symbol(w, kStartupName, kLoadAddress, kSymbolGlobalNoType, kTextIndex);
  // The size is a plain number and not an address, so it is marked absolute and belongs to no
  // section.
  symbol(w, kSizeName, image_size, kSymbolGlobalNoType, kSectionAbsolute);
  symbol(w, kStartName, kLoadAddress, kSymbolGlobalNoType, kTextIndex);
  symbol(w, kEndName, kLoadAddress + image_size, kSymbolGlobalNoType, kTextIndex);
}

// The fields stand in file order, ten words for the 40 bytes of kSectionHeaderSize.
struct SectionHeader {
  uint32_t name, type, flags, addr, offset, size, link, info, addralign, entsize;
};

void section_header(Writer& w, const SectionHeader& s) {
  for (uint32_t field : {s.name, s.type, s.flags, s.addr, s.offset, s.size, s.link, s.info, s.addralign,
                         s.entsize})
    w.u32(field);
}

}  // namespace

std::vector<uint8_t> make_elf_wrapper(const std::vector<uint8_t>& image) {
  if (image.size() > MAX_IMAGE_SIZE)
    throw std::length_error("a boot image of " + std::to_string(image.size()) +
                            " bytes does not fit below the loader's link address");
  const uint32_t image_size = uint32_t(image.size());
  // For a 5-byte image the symbol table lands at 0x1008, .strtab at 0x1068, .shstrtab at 0x10B9
  // and the section headers, rounded up from 0x10DA, at 0x10DC.
  const uint32_t symtab = align4(kImageOffset + image_size);
  const uint32_t strtab = symtab + kSymtabSize;
  const uint32_t shstrtab = strtab + kStrtabSize;
  const uint32_t section_headers = align4(shstrtab + kShstrtabSize);

  Writer w;
  elf_header(w, section_headers);
  program_header(w, image_size);
  w.zeros_up_to(kImageOffset);
  w.bytes(image.data(), image.size());
  w.zeros_up_to(symtab);
  symbol_table(w, image_size);
  w.bytes(reinterpret_cast<const uint8_t*>(kSymbolNames), kStrtabSize);
  w.bytes(reinterpret_cast<const uint8_t*>(kSectionNames), kShstrtabSize);
  w.zeros_up_to(section_headers);

  // Entry 0 must be the null section. The rest follow in the order of kTextIndex to
  // kShstrtabIndex, since the ELF header, the symbols and .symtab's link refer to sections by
  // position.
  section_header(w, SectionHeader{});
  section_header(w, {kTextName, kSectionProgbits, kSectionAlloc | kSectionExecInstr, kLoadAddress,
                     kImageOffset, image_size, 0, 0, 1, 0});
  section_header(w, {kSymtabName, kSectionSymtab, 0, 0, symtab, kSymtabSize, kStrtabIndex,
                     kFirstGlobalSymbol, 4, kSymbolSize});
  section_header(w, {kStrtabName, kSectionStrtab, 0, 0, strtab, kStrtabSize, 0, 0, 1, 0});
  section_header(w, {kShstrtabName, kSectionStrtab, 0, 0, shstrtab, kShstrtabSize, 0, 0, 1, 0});
  return w.take();
}

}  // namespace bootimage
