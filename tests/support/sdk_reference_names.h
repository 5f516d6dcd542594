/* The reference build of the LZMA SDK's decoder under names of its own.
 * The loader's decoder (kernel_decoder_host) compiles the SDK's decoder in
 * too, with the SDK's names; a program that links both must get two
 * separate decoders, never one in place of the other. Included first in
 * every source of lzma_reference. */
#pragma once

#define LzmaDec_InitDicAndState lzma_reference_LzmaDec_InitDicAndState
#define LzmaDec_Init lzma_reference_LzmaDec_Init
#define LzmaDec_DecodeToDic lzma_reference_LzmaDec_DecodeToDic
#define LzmaDec_DecodeToBuf lzma_reference_LzmaDec_DecodeToBuf
#define LzmaDec_FreeProbs lzma_reference_LzmaDec_FreeProbs
#define LzmaDec_Free lzma_reference_LzmaDec_Free
#define LzmaProps_Decode lzma_reference_LzmaProps_Decode
#define LzmaDec_AllocateProbs lzma_reference_LzmaDec_AllocateProbs
#define LzmaDec_Allocate lzma_reference_LzmaDec_Allocate
#define LzmaDecode lzma_reference_LzmaDecode
