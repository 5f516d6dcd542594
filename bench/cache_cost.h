// What the data caches cost a boot, estimated from the cache model's counts:
// cycles = instructions + L1 misses x (an L2 hit's penalty) + L2 misses x
// (DRAM's further penalty). The penalties are assumptions about the MT7621
// (a 1004Kc at 880 MHz with DDR3), not measurements:
// - an L1 miss that hits the L2 stalls about 20 cycles: the 1004K reaches
//   its L2 through the coherence manager, which adds to the L2's own
//   access time;
// - a miss in the L2 too costs about 80 cycles more: some 90 ns for the
//   DDR3 controller to open a row and return the line.
// Write-backs drain through the write buffer and are counted, not charged;
// the core is taken to stall for every miss (no overlap with execution),
// so the estimate leans high.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "emuboard/cache_model.h"

namespace bench {

struct CachePenalties {
  uint32_t l2_hit = 20;  // cycles per L1 miss
  uint32_t dram = 80;    // further cycles per L2 miss
};

struct StageFigures {
  std::string name;
  uint64_t instructions = 0;
  emuboard::CacheCounts counts;
};

uint64_t estimated_cycles(uint64_t instructions, const emuboard::CacheCounts& counts,
                          const CachePenalties& penalties = {});

// Adds up the board's per-block counts by stage; `stage_of` names the stage
// of a block by its start address.
std::map<std::string, emuboard::CacheCounts> counts_by_stage(
    const std::unordered_map<uint32_t, emuboard::CacheCounts>& per_block,
    const std::function<std::string(uint32_t)>& stage_of);

// Prints the model and the penalties assumed, then per stage and in total:
// accesses, misses per level, write-backs, uncached accesses and the
// estimated cycles.
void print_cache_cost(std::FILE* out, const std::vector<StageFigures>& stages,
                      const emuboard::CacheModelConfig& config = {}, const CachePenalties& penalties = {});

}  // namespace bench
