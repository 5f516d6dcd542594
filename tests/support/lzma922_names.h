/* Release 9.22 of the LZMA SDK gives its decoder the same external names as
 * the release the loader compiles in. Every source built against 9.22
 * includes this first (the compiler's -include), so both releases link into
 * one test program and each caller gets the release it was written for. */
#ifndef TESTS_SUPPORT_LZMA922_NAMES_H
#define TESTS_SUPPORT_LZMA922_NAMES_H

#define LzmaDec_InitDicAndState lzma922_LzmaDec_InitDicAndState
#define LzmaDec_Init lzma922_LzmaDec_Init
#define LzmaDec_DecodeToDic lzma922_LzmaDec_DecodeToDic
#define LzmaDec_DecodeToBuf lzma922_LzmaDec_DecodeToBuf
#define LzmaDec_FreeProbs lzma922_LzmaDec_FreeProbs
#define LzmaDec_Free lzma922_LzmaDec_Free
#define LzmaProps_Decode lzma922_LzmaProps_Decode
#define LzmaDec_AllocateProbs lzma922_LzmaDec_AllocateProbs
#define LzmaDec_Allocate lzma922_LzmaDec_Allocate
#define LzmaDecode lzma922_LzmaDecode

#endif
