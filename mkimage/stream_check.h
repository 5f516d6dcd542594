// Unpacking a payload stream on the host, with the loader's own decoder
// (the same source and settings, built for the host), before anything is
// written: what the board would make of the stream, known in advance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mkimage/stream_header.h"

namespace bootimage {

struct HostUnpacking {
  StreamHeader header;
  bool data_error = false;  // the loader would halt with "data error!"
  // The bytes the decoder wrote from the window's start: the stated size
  // when it succeeds without an early end marker; fewer after an end marker
  // before the stated size, or where a data error stopped it.
  std::vector<uint8_t> kernel;

  size_t produced() const { return kernel.size(); }
  bool ended_early() const { return !data_error && produced() < header.unpacked_size; }
};

// The decoder's 32-bit counters for this header's lc and lp.
size_t workspace_words(const StreamHeader& header);

// Decodes a stream whose header check_stream_header accepts, as the loader
// does: one call over the range-coded data into a window of the stated size.
// Decodes twice, to tell how far the decoder wrote.
HostUnpacking unpack_on_host(const std::vector<uint8_t>& stream);

// Whether a stream whose header check_stream_header accepts unpacks, as the
// loader unpacks it, to exactly `kernel`: its whole stated size, every byte
// written and equal. One decode, for checking a stream packed here.
bool unpacks_to(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& kernel);

}  // namespace bootimage
