/*
 * Turns the cache model's counts into estimated cycles and prints them as a table with a row per
 * stage and a total. counts_by_stage groups per-block counts under the names its callback gives;
 * print_cache_cost takes such counts joined with instructions as StageFigures and prices each row
 * through estimated_cycles. Nothing is kept between calls.
 */
#include "bench/cache_cost.h"

namespace bench {
namespace {

// The shift gives whole kilobytes: 32768 bytes print as 32 KB.
std::string describe(const emuboard::CacheLevelConfig& level) {
  return std::to_string(level.size >> 10) + " KB " + std::to_string(level.ways) + "-way, " +
         std::to_string(level.line) + "-byte lines";
}

void print_row(std::FILE* out, const std::string& name, uint64_t instructions, const emuboard::CacheCounts& c,
               const CachePenalties& penalties) {
  std::fprintf(out, "  %-22s %12llu %10llu %10llu %10llu %10llu %9llu %14llu\n", name.c_str(),
               (unsigned long long)c.accesses, (unsigned long long)c.l1_misses, (unsigned long long)c.l2_misses,
               (unsigned long long)c.writebacks_l1, (unsigned long long)c.writebacks_l2,
               (unsigned long long)c.uncached, (unsigned long long)estimated_cycles(instructions, c, penalties));
}

}  // namespace

uint64_t estimated_cycles(uint64_t instructions, const emuboard::CacheCounts& counts, const CachePenalties& p) {
  // At the default penalties, 1000 instructions with 10 L1 misses and 2 L2 misses come to 1000 +
  // 10 x 20 + 2 x 80 = 1360 cycles.
  return instructions + counts.l1_misses * p.l2_hit + counts.l2_misses * p.dram;
}

std::map<std::string, emuboard::CacheCounts> counts_by_stage(
    const std::unordered_map<uint32_t, emuboard::CacheCounts>& per_block,
    const std::function<std::string(uint32_t)>& stage_of) {
  std::map<std::string, emuboard::CacheCounts> stages;
  // Blocks with the same stage name add up in one entry, which the first of them creates.
  for (const auto& [block, counts] : per_block) stages[stage_of(block)] += counts;
  return stages;
}

void print_cache_cost(std::FILE* out, const std::vector<StageFigures>& stages,
                      const emuboard::CacheModelConfig& config, const CachePenalties& penalties) {
  std::fprintf(out, "cache model: L1 %s, L2 %s; assumed penalties: %u cycles per L1 miss, %u more per L2 miss\n",
               describe(config.l1).c_str(), describe(config.l2).c_str(), penalties.l2_hit, penalties.dram);
  std::fprintf(out, "  %-22s %12s %10s %10s %10s %10s %9s %14s\n", "stage", "accesses", "L1 misses", "L2 misses",
               "L1 wb", "L2 wb", "uncached", "est. cycles");
  uint64_t instructions = 0;
  emuboard::CacheCounts total;
  for (const StageFigures& s : stages) {
    print_row(out, s.name, s.instructions, s.counts, penalties);
    instructions += s.instructions;
    total += s.counts;
  }
  print_row(out, "total", instructions, total, penalties);
}

}  // namespace bench
