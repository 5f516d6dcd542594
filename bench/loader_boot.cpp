/*
 * Boots a packed kernel on the emulated board and gathers its figures. boot_loader packs the
 * kernel and hands the stream to boot_stream, which links it with the loader, boots the image and
 * compares the kernel in RAM with the original before it fills in any figure. Sizes come from the
 * image and its symbols, counts from the run and the board, and LoaderStages sorts the counts by
 * stage.
 */
#include "bench/loader_boot.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>

#include "bench/cache_cost.h"
#include "bench/stages.h"
#include "mkimage/kernel_packer.h"
#include "mkimage/link.h"
#include "tests/on_board/boot_run.h"

namespace bench {

// The largest kernel takes about 200 instructions a byte at most.
constexpr uint64_t kBudget = 8'000'000'000ull;

LoaderFigures boot_loader(const std::vector<uint8_t>& kernel, const std::function<void(emuboard::Board&)>& prepare) {
  std::ostream quiet(nullptr);  // the packer's progress lines are for mkbootimage's user
  return boot_stream(kernel, bootimage::pack_kernel(kernel, bootimage::PackOptions{}, quiet), prepare);
}

LoaderFigures boot_stream(const std::vector<uint8_t>& kernel, const std::vector<uint8_t>& stream,
                          const std::function<void(emuboard::Board&)>& prepare) {
  const bootimage::BootImage image = bootimage::link_boot_image(stream);

  boot_test::BootOptions options;
  // The split into stages below works on the profile this turns on.
  options.profile = true;
  options.budget = kBudget;
  options.prepare = prepare;
  const boot_test::BootRun run = boot_test::boot(image, options);
  if (!run.reached_kernel()) throw std::runtime_error("the loader's boot did not reach the kernel: " + run.result.detail);
  const std::vector<uint8_t> unpacked = run.board->read(boot_test::kLoadAddress, kernel.size());
  const auto [differs, _] = std::mismatch(unpacked.begin(), unpacked.end(), kernel.begin());
  if (differs != unpacked.end())
    throw std::runtime_error("the kernel the loader unpacked differs from the raw image at offset " +
                             std::to_string(differs - unpacked.begin()));

  LoaderFigures f;
  f.kernel_bytes = kernel.size();
  f.stream_bytes = stream.size();
  f.image_bytes = image.bytes.size();
  // The image is laid out as code from kLinkAddress, then strings from code_end, then the payload,
  // so each size is the distance between two neighbouring marks.
  f.code_bytes = image.symbol("code_end") - boot_test::kLinkAddress;
  f.string_bytes = image.symbol("payload_start") - image.symbol("code_end");
  f.instructions = run.result.instructions;
  const LoaderStages stages(image);
  f.stages = stages.split(run.board->profile());
  f.cache_stages =
      counts_by_stage(run.board->cache_counts(), [&](uint32_t block) { return stages.of_block(block); });
  return f;
}

}  // namespace bench
