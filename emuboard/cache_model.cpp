/*
 * Counts the misses and write-backs a stream of accesses and CACHE operations would cause in two
 * levels of cache. An access is cut into L1 lines; a line the L1 lacks is looked up in the L2,
 * filled there if absent, then filled into the L1, and a dirty line this pushes out goes down into
 * the L2. The levels know nothing of each other: they report dirty lines through return values and
 * out parameters, and CacheModel turns those into counts and further fills. Callers own the
 * counts, which are only added to.
 */
#include "emuboard/cache_model.h"

#include <stdexcept>
#include <string>

namespace emuboard {
namespace {

// The CACHE instruction's operation field: bits 1..0 pick the cache, bits
// 4..2 the operation.
constexpr uint32_t kCachePrimaryData = 1;
constexpr uint32_t kCacheSecondary = 3;
constexpr uint32_t kOpIndexWritebackInv = 0;
constexpr uint32_t kOpHitInvalidate = 4;
constexpr uint32_t kOpHitWritebackInv = 5;
constexpr uint32_t kOpHitWriteback = 6;

// Zero needs its own test, since 0 & (0 - 1) is 0 as well.
bool power_of_two(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Exact only for a power of two: 32 gives 5.
unsigned log2_of(uint32_t v) {
  unsigned n = 0;
  while ((1u << n) < v) n++;
  return n;
}

}  // namespace

CacheCounts& CacheCounts::operator+=(const CacheCounts& o) {
  accesses += o.accesses;
  l1_misses += o.l1_misses;
  l2_misses += o.l2_misses;
  writebacks_l1 += o.writebacks_l1;
  writebacks_l2 += o.writebacks_l2;
  uncached += o.uncached;
  return *this;
}

bool CacheCounts::operator==(const CacheCounts& o) const {
  return accesses == o.accesses && l1_misses == o.l1_misses && l2_misses == o.l2_misses &&
         writebacks_l1 == o.writebacks_l1 && writebacks_l2 == o.writebacks_l2 && uncached == o.uncached;
}

CacheLevel::CacheLevel(const CacheLevelConfig& c) : line_(c.line), assoc_(c.ways) {
  const auto refuse = [&](const std::string& what) {
    throw std::invalid_argument("cache model: " + what + " (size " + std::to_string(c.size) + ", ways " +
                                std::to_string(c.ways) + ", line " + std::to_string(c.line) +
                                "); give powers of two with size a multiple of ways times line");
  };
  if (!power_of_two(c.size)) refuse("the size is not a power of two");
  if (!power_of_two(c.ways)) refuse("the way count is not a power of two");
  if (!power_of_two(c.line) || c.line < 4) refuse("the line size is not a power of two of 4 or more");
  // Multiplied in 64 bits so that a large way count times line cannot wrap and pass. With all
  // three powers of two, the division below is then exact and sets_ is a power of two, which the
  // set masks rely on: 32768 / (4 * 32) = 256 sets.
  if (uint64_t(c.ways) * c.line > c.size) refuse("the size is smaller than one set");
  sets_ = c.size / (c.ways * c.line);
  line_shift_ = log2_of(c.line);
  ways_.resize(size_t(sets_) * assoc_);
}

size_t CacheLevel::find(uint32_t addr) const {
  const uint32_t line = addr >> line_shift_;
  const size_t first = first_way_of(line);
  for (size_t i = first; i < first + assoc_; i++)
    if (ways_[i].valid && ways_[i].line == line) return i;
  return kAbsent;
}

bool CacheLevel::hit(uint32_t addr, bool write) {
  const size_t i = find(addr);
  if (i == kAbsent) return false;
  // The clock moves on before each use, so no two valid ways share a time and the LRU choice is
  // never a tie.
  ways_[i].used = ++clock_;
  // Or-ed in, so a load keeps a line dirty that an earlier store dirtied.
  ways_[i].dirty |= write;
  return true;
}

bool CacheLevel::fill(uint32_t addr, bool dirty, uint32_t& dirty_victim) {
  const uint32_t line = addr >> line_shift_;
  Way* set = &ways_[first_way_of(line)];
  Way* victim = &set[0];
  // Stops at the first invalid way, so nothing is evicted while the set has room; otherwise the
  // way with the lowest time wins.
  for (uint32_t w = 0; w < assoc_ && victim->valid; w++)
    if (!set[w].valid || set[w].used < victim->used) victim = &set[w];
  const bool evicts_dirty = victim->valid && victim->dirty;
  if (evicts_dirty) dirty_victim = victim->line << line_shift_;
  *victim = Way{line, true, dirty, ++clock_};
  return evicts_dirty;
}

bool CacheLevel::invalidate(uint32_t addr) {
  const size_t i = find(addr);
  if (i == kAbsent) return false;
  const bool was_dirty = ways_[i].dirty;
  ways_[i] = Way{};
  return was_dirty;
}

bool CacheLevel::clean(uint32_t addr) {
  const size_t i = find(addr);
  // A clean or absent line reports false, so no write-back is counted for it.
  if (i == kAbsent || !ways_[i].dirty) return false;
  ways_[i].dirty = false;
  return true;
}

bool CacheLevel::invalidate_index(uint32_t index_addr, uint32_t& dirty_line) {
  // With 256 sets, 4 ways and 32-byte lines, 0x2040 selects set 2 (bits 12..5) and way 1 (bits
  // 14..13), whatever line is there.
  const uint32_t set = (index_addr >> line_shift_) & (sets_ - 1);
  const uint32_t way = (index_addr >> (line_shift_ + log2_of(sets_))) & (assoc_ - 1);
  Way& w = ways_[size_t(set) * assoc_ + way];
  const bool was_dirty = w.valid && w.dirty;
  if (was_dirty) dirty_line = w.line << line_shift_;
  w = Way{};
  return was_dirty;
}

bool CacheLevel::holds(uint32_t addr) const { return find(addr) != kAbsent; }

bool CacheLevel::dirty(uint32_t addr) const {
  const size_t i = find(addr);
  return i != kAbsent && ways_[i].dirty;
}

CacheModel::CacheModel(const CacheModelConfig& config) : l1_(config.l1), l2_(config.l2) {}

void CacheModel::access(uint32_t addr, unsigned size, bool write, CacheCounts& counts) {
  counts.accesses++;
  const uint32_t line = l1_.line_size();
  const uint32_t last = addr + (size ? size - 1 : 0);
  for (uint32_t a = addr & ~(line - 1);; a += line) {
    touch_line(a, write, counts);
    if (a == (last & ~(line - 1))) break;
  }
}

void CacheModel::touch_line(uint32_t addr, bool write, CacheCounts& counts) {
  if (l1_.hit(addr, write)) return;
  counts.l1_misses++;
  // Looked up as a read even for a store: the new data is dirty in the L1 only, until written
  // back.
  if (!l2_.hit(addr, false)) {
    counts.l2_misses++;
    fill_l2(addr, false, counts);
  }
  // Set only when fill() returns true.
  uint32_t victim;
  if (l1_.fill(addr, write, victim)) write_into_l2(victim, counts);
}

// A dirty L1 line goes into the L2 whole, so a line the L2 lacks is
// allocated without reading DRAM.
void CacheModel::write_into_l2(uint32_t line_addr, CacheCounts& counts) {
  counts.writebacks_l1++;
  if (!l2_.hit(line_addr, true)) fill_l2(line_addr, true, counts);
}

void CacheModel::fill_l2(uint32_t addr, bool dirty, CacheCounts& counts) {
  uint32_t victim;
  if (l2_.fill(addr, dirty, victim)) counts.writebacks_l2++;
}

void CacheModel::cache_op(uint32_t op, uint32_t addr, CacheCounts& counts) {
  const uint32_t which = op & 3, operation = op >> 2;
  if (which == kCachePrimaryData) {
    uint32_t line = addr;
    bool dirty = false;
    switch (operation) {
      case kOpIndexWritebackInv: dirty = l1_.invalidate_index(addr, line); break;
      // The result is dropped on purpose of the operation: a dirty line is discarded with no
      // write-back counted.
      case kOpHitInvalidate: l1_.invalidate(addr); break;
      case kOpHitWritebackInv: dirty = l1_.invalidate(addr); break;
      case kOpHitWriteback: dirty = l1_.clean(addr); break;
      default: break;
    }
    // Hit operations leave `line` at the address given, which may lie inside a line, hence the
    // mask.
    if (dirty) write_into_l2(line & ~(l1_.line_size() - 1), counts);
  } else if (which == kCacheSecondary) {
    uint32_t line;
    bool dirty = false;
    switch (operation) {
      case kOpIndexWritebackInv: dirty = l2_.invalidate_index(addr, line); break;
      case kOpHitInvalidate: l2_.invalidate(addr); break;
      case kOpHitWritebackInv: dirty = l2_.invalidate(addr); break;
      case kOpHitWriteback: dirty = l2_.clean(addr); break;
      default: break;
    }
    if (dirty) counts.writebacks_l2++;
  }
}

}  // namespace emuboard
