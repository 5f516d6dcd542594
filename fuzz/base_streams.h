// The intact streams the campaign damages: kernels of several sizes, from
// one byte to about 100 KB, packed by lzma_alone with different lc/lp/pb,
// some with an end marker. Small, so that each boot is quick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stream_campaign {

struct BaseStream {
  std::string name;
  std::vector<uint8_t> stream;
  size_t needed;  // the shortest prefix that still decodes
};

// Packs them; takes a second or so.
std::vector<BaseStream> make_base_streams();

}  // namespace stream_campaign
