/*
 * The loader's kernel decoder as it was over the LZMA SDK's release 9.22
 * (Debian's lzma-dev), kept for the tests as the other side of the
 * differential check: the same interface and outcomes as
 * boot/kernel_decoder.c, over an independent release of the decoder:
 *  - the dictionary size in the header plays no part: a match may reach
 *    back to the window's first byte, never further;
 *  - the range decoder starts from input bytes 1 to 4, byte 0 is not looked at;
 *  - an end marker is success, whatever the range code holds after it;
 *  - input that runs out where a byte is needed is a data error.
 */
#include <LzmaDec.c>

#include "tests/support/kernel_decoder_922.h"

/* No dictionary limit: distances are checked against the bytes produced. */
#define NO_DICTIONARY_LIMIT 0xFFFFFFFFu

int kernel_decode_922(unsigned lc, unsigned lp, unsigned pb, uint32_t *probs, const uint8_t *in,
                  size_t in_size, uint8_t *out, size_t out_size)
{
  CLzmaDec dec;
  ELzmaStatus status;
  SizeT in_used;
  SRes res;

  if (in_size < RC_INIT_SIZE)
    return 0;

  dec.prop.lc = lc;
  dec.prop.lp = lp;
  dec.prop.pb = pb;
  dec.prop.dicSize = NO_DICTIONARY_LIMIT;
  dec.probs = probs;
  dec.dic = out;
  dec.dicBufSize = out_size;
  LzmaDec_Init(&dec);

  /* Start the range decoder here rather than let the SDK insist on a zero first byte. */
  dec.code = ((UInt32)in[1] << 24) | ((UInt32)in[2] << 16) | ((UInt32)in[3] << 8) | in[4];
  dec.range = 0xFFFFFFFF;
  dec.needFlush = 0;

  in_used = in_size - RC_INIT_SIZE;
  res = LzmaDec_DecodeToDic(&dec, out_size, in + RC_INIT_SIZE, &in_used, LZMA_FINISH_ANY, &status);
  if (dec.remainLen == kMatchSpecLenStart)
    return 1;
  return res == SZ_OK && status != LZMA_STATUS_NEEDS_MORE_INPUT;
}
