# Where the LZMA SDK's decoder sources are and how the loader builds them.
# Included by both sides, so the loader and its host builds take the same
# sources with the same settings.
set(LZMA_SDK_DIR /usr/include/lzma CACHE PATH "Where Debian's lzma-dev installs the LZMA SDK sources")
set(LZMA_SDK_DEFINITIONS _LZMA_PROB32)
