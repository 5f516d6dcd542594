/*
 * Runs the SDK's one-call decoder over a .lzma file held in memory and turns its result code and
 * status into one verdict. The header's size field decides both how large the output buffer is and
 * how strictly the stream must end. The buffer is then cut to what was produced, so partial output
 * survives a failure.
 */
#include "tests/support/sdk_decoder.h"

#include <cstdlib>

#include "tests/support/lzma_header.h"

#include "LzmaDec.h"

namespace lzma_craft {
namespace {

void* sdk_alloc(void*, size_t size) { return std::malloc(size); }
void sdk_free(void*, void* address) { std::free(address); }
ISzAlloc sdk_allocator = {sdk_alloc, sdk_free};

// The status tells endings apart only when the call succeeded; otherwise the error code decides.
SdkVerdict verdict_of(SRes result, ELzmaStatus status) {
  if (result == SZ_OK) {
    switch (status) {
      case LZMA_STATUS_FINISHED_WITH_MARK: return SdkVerdict::EndMarker;
      case LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK: return SdkVerdict::SizeReached;
      case LZMA_STATUS_NOT_FINISHED: return SdkVerdict::OutputFull;
      default: return SdkVerdict::Other;
    }
  }
  switch (result) {
    case SZ_ERROR_INPUT_EOF: return SdkVerdict::InputEnd;
    case SZ_ERROR_DATA: return SdkVerdict::DataError;
    case SZ_ERROR_UNSUPPORTED: return SdkVerdict::Unsupported;
    default: return SdkVerdict::Other;
  }
}

}  // namespace

const char* to_string(SdkVerdict verdict) {
  switch (verdict) {
    case SdkVerdict::EndMarker: return "EndMarker";
    case SdkVerdict::SizeReached: return "SizeReached";
    case SdkVerdict::OutputFull: return "OutputFull";
    case SdkVerdict::InputEnd: return "InputEnd";
    case SdkVerdict::DataError: return "DataError";
    case SdkVerdict::Unsupported: return "Unsupported";
    case SdkVerdict::Other: return "Other";
  }
  return "?";
}

std::ostream& operator<<(std::ostream& out, SdkVerdict verdict) { return out << to_string(verdict); }

SdkResult sdk_decode(const std::vector<uint8_t>& file, size_t output_limit) {
  SdkResult result;
  // This must come before the header is read; a shorter file would also make the unsigned
  // subtraction for data_size wrap around.
  if (file.size() < kHeaderSize) {
    result.verdict = SdkVerdict::InputEnd;
    return result;
  }
  uint64_t unpacked_size = 0;
  // The size is little-endian and starts after the 5 property bytes. Widening first matters, as
  // the shift goes up to 56.
  for (int i = 0; i < 8; ++i) unpacked_size |= uint64_t{file[LZMA_PROPS_SIZE + i]} << (8 * i);
  // A size above the limit is decoded like an unknown one, up to the limit.
  const bool size_known = unpacked_size != kUnknownSize && unpacked_size <= output_limit;

  result.output.resize(size_known ? unpacked_size : output_limit);
  // Both sizes go in as capacities and come back as the bytes written and the bytes consumed.
  SizeT output_size = result.output.size();
  SizeT data_size = file.size() - kHeaderSize;
  ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
  const SRes sres = LzmaDecode(result.output.data(), &output_size, file.data() + kHeaderSize, &data_size,
                               file.data(), LZMA_PROPS_SIZE, size_known ? LZMA_FINISH_END : LZMA_FINISH_ANY,
                               &status, &sdk_allocator);
  result.output.resize(output_size);
  result.data_used = data_size;
  result.verdict = verdict_of(sres, status);
  return result;
}

}  // namespace lzma_craft
