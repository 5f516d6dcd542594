// A model of the data side of the core's caches: an L1 data cache and an
// L2 behind it, both set-associative with LRU replacement, write-back and
// write-allocate. It tracks which lines each level holds, never the data
// (the board's RAM always holds the bytes), so it can count what a run
// would cost in misses and write-backs on a real core.
//
// The levels are neither inclusive nor exclusive: a line the L1 misses is
// filled into both; an L2 eviction leaves the L1's copy alone; a dirty line
// the L1 evicts or writes back is written into the L2 (allocating it there
// without a read, since the whole line is written).
//
// Addresses are physical. Instruction fetches are not modelled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace emuboard {

struct CacheLevelConfig {
  uint32_t size, ways, line;  // bytes, ways per set, bytes per line: powers of two
};

// The MT7621's 1004Kc: 32 KB 4-way L1 data cache, 256 KB 8-way L2, 32-byte lines.
struct CacheModelConfig {
  CacheLevelConfig l1{32u << 10, 4, 32};
  CacheLevelConfig l2{256u << 10, 8, 32};
};

struct CacheCounts {
  uint64_t accesses = 0;       // loads and stores to cached RAM (one each, however many lines)
  uint64_t l1_misses = 0;      // lines the L1 did not hold (a store miss too: write-allocate)
  uint64_t l2_misses = 0;      // of those, lines the L2 did not hold either: read from DRAM
  uint64_t writebacks_l1 = 0;  // dirty lines the L1 wrote into the L2 (evicted or by a CACHE op)
  uint64_t writebacks_l2 = 0;  // dirty lines the L2 wrote to DRAM
  uint64_t uncached = 0;       // loads and stores through KSEG1: not modelled, only counted

  CacheCounts& operator+=(const CacheCounts& o);
  bool operator==(const CacheCounts& o) const;
};

// One level: which lines each set holds, dirty or clean, and their LRU order.
class CacheLevel {
 public:
  // Throws std::invalid_argument, saying which value is wrong, for sizes that
  // are not powers of two or a size smaller than one set of ways.
  explicit CacheLevel(const CacheLevelConfig& config);

  uint32_t line_size() const { return line_; }
  uint32_t sets() const { return sets_; }

  // Looks the line holding `addr` up; on a hit it becomes the most recently
  // used, and dirty when `write`.
  bool hit(uint32_t addr, bool write);
  // Places the line holding `addr` (known to be absent) in its set, in the
  // least recently used way. Returns true, with the line's address in
  // `dirty_victim`, when that way held a dirty line.
  bool fill(uint32_t addr, bool dirty, uint32_t& dirty_victim);
  // Drops the line holding `addr` if present; true when it was dirty.
  bool invalidate(uint32_t addr);
  // Marks the line holding `addr` clean if present; true when it was dirty.
  bool clean(uint32_t addr);
  // Drops the line in the way and set an index CACHE operation selects
  // (set from the address bits above the line offset, way from the bits
  // above those); true, with its address, when it was dirty.
  bool invalidate_index(uint32_t index_addr, uint32_t& dirty_line);

  bool holds(uint32_t addr) const;
  bool dirty(uint32_t addr) const;

 private:
  struct Way {
    uint32_t line = 0;   // line number: address / line size
    bool valid = false, dirty = false;
    uint64_t used = 0;   // when last used; the lowest in a set goes first
  };
  static constexpr size_t kAbsent = SIZE_MAX;
  // Where the line holding `addr` is in ways_, or kAbsent.
  size_t find(uint32_t addr) const;
  size_t first_way_of(uint32_t line) const { return size_t(line & (sets_ - 1)) * assoc_; }

  uint32_t line_, assoc_, sets_;
  unsigned line_shift_;
  uint64_t clock_ = 0;
  std::vector<Way> ways_;
};

// The two levels together, as the core's loads, stores and CACHE
// operations drive them; each call adds what it cost to `counts`.
class CacheModel {
 public:
  explicit CacheModel(const CacheModelConfig& config = {});

  // A load or store of `size` bytes at physical `addr`: one access, and each
  // line it touches looked up (an access that straddles a line boundary
  // touches both lines).
  void access(uint32_t addr, unsigned size, bool write, CacheCounts& counts);

  // A CACHE instruction with its 5-bit operation field on physical `addr`.
  // Data-cache operations act on the L1, secondary-cache ones on the L2:
  // Hit_Invalidate, Hit_Writeback_Inv, Hit_Writeback and
  // Index_Writeback_Inv. Instruction-cache and tag operations change nothing
  // here.
  void cache_op(uint32_t op, uint32_t addr, CacheCounts& counts);

  const CacheLevel& l1() const { return l1_; }
  const CacheLevel& l2() const { return l2_; }

 private:
  void touch_line(uint32_t addr, bool write, CacheCounts& counts);
  void write_into_l2(uint32_t line_addr, CacheCounts& counts);
  void fill_l2(uint32_t addr, bool dirty, CacheCounts& counts);

  CacheLevel l1_, l2_;
};

}  // namespace emuboard
