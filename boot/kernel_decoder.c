/*
 * The kernel's decoder: the LZMA SDK's decoder, compiled in from the SDK's
 * unpacked sources (cmake/lzma-sdk.cmake), driven so that its outcomes are
 * those of the classic single-call decoder the loader is designed around:
 *  - the dictionary size in the header plays no part: a match may reach
 *    back to the window's first byte, never further;
 *  - the range decoder starts from input bytes 1 to 4, byte 0 is not looked at;
 *  - an end marker is success, whatever the range code holds after it;
 *  - input that runs out where a byte is needed is a data error.
 * It decodes straight into the window, with the counters where the caller
 * puts them, and allocates nothing.
 */
#include <LzmaDec.c>

#include "boot/kernel_decoder.h"

/* No dictionary limit: distances are checked against the bytes produced. */
#define NO_DICTIONARY_LIMIT 0xFFFFFFFFu

int kernel_decode(unsigned lc, unsigned lp, unsigned pb, uint32_t *probs, const uint8_t *in,
                  size_t in_size, uint8_t *out, size_t out_size)
{
  CLzmaDec dec;
  ELzmaStatus status;
  Byte start[RC_INIT_SIZE];
  SizeT start_used = RC_INIT_SIZE;
  SizeT in_used;
  SRes res;

  if (in_size < RC_INIT_SIZE)
    return 0;

  dec.prop.lc = (Byte)lc;
  dec.prop.lp = (Byte)lp;
  dec.prop.pb = (Byte)pb;
  dec.prop.dicSize = NO_DICTIONARY_LIMIT;
  dec.probs = probs;
  dec.probs_1664 = probs + kStartOffset;
  dec.dic = out;
  dec.dicBufSize = out_size;
  LzmaDec_Init(&dec);

  /* The SDK sets the counters and starts the range decoder from its first
   * five bytes, and refuses a first byte other than zero: hand it those five
   * with byte 0 as zero, then the rest where it lies. */
  start[0] = 0;
  start[1] = in[1];
  start[2] = in[2];
  start[3] = in[3];
  start[4] = in[4];
  res = LzmaDec_DecodeToDic(&dec, out_size, start, &start_used, LZMA_FINISH_ANY, &status);
  if (res != SZ_OK)
    return 0;

  in_used = in_size - RC_INIT_SIZE;
  res = LzmaDec_DecodeToDic(&dec, out_size, in + RC_INIT_SIZE, &in_used, LZMA_FINISH_ANY, &status);
  if (dec.remainLen == kMatchSpecLenStart)
    return 1;
  return res == SZ_OK && status != LZMA_STATUS_NEEDS_MORE_INPUT;
}
