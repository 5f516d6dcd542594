# Where the LZMA SDK's decoder sources are and how the loader builds them.
# Included by both sides, so the loader and its host builds take the same
# sources with the same settings.
#
# The sources are those of Debian's source package 7zip, which
# scripts/install-deps fetches into build/deps/7zip/. The host side unpacks
# the decoder's few files from it into its build tree and hands that folder
# to the board side as LZMA_SDK_DIR; both sides check the release.
#
# Z7_LZMA_PROB32: 32-bit probability counters, as the loader's workspace
# is laid out.
include_guard(GLOBAL)
set(LZMA_SDK_DEFINITIONS Z7_LZMA_PROB32)
set(LZMA_SDK_LEAST_RELEASE 26.02)
set(LZMA_SDK_FILES LzmaDec.c LzmaDec.h 7zTypes.h Compiler.h Precomp.h 7zWindows.h 7zVersion.h)
set(LZMA_SDK_DOWNLOADS ${CMAKE_SOURCE_DIR}/build/deps/7zip CACHE PATH
    "Where scripts/install-deps puts Debian's source package 7zip (the LZMA SDK)")
set(LZMA_SDK_HOW_TO_GET "Run scripts/install-deps, which fetches Debian's source package 7zip into ${LZMA_SDK_DOWNLOADS}")

if(NOT CMAKE_CROSSCOMPILING)
  # Always from the downloads: a folder left in the cache by an older build
  # must not stand in for them.
  unset(LZMA_SDK_DIR CACHE)
  file(GLOB lzma_sdk_tarballs ${LZMA_SDK_DOWNLOADS}/7zip_*.orig.tar.xz)
  if(NOT lzma_sdk_tarballs)
    message(FATAL_ERROR "The LZMA SDK's sources are missing: no 7zip_*.orig.tar.xz in ${LZMA_SDK_DOWNLOADS}. "
                        "${LZMA_SDK_HOW_TO_GET}.")
  endif()
  list(SORT lzma_sdk_tarballs COMPARE NATURAL)
  list(GET lzma_sdk_tarballs -1 lzma_sdk_tarball)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${lzma_sdk_tarball})

  # Unpacked again only when the tarball changes, so that a configure run
  # does not make the decoder's sources look new.
  set(lzma_sdk_unpacked ${CMAKE_BINARY_DIR}/deps/lzma-sdk)
  set(lzma_sdk_stamp ${lzma_sdk_unpacked}/unpacked-from)
  set(lzma_sdk_stamp_text "")
  if(EXISTS ${lzma_sdk_stamp})
    file(READ ${lzma_sdk_stamp} lzma_sdk_stamp_text)
  endif()
  if(NOT lzma_sdk_stamp_text STREQUAL lzma_sdk_tarball OR ${lzma_sdk_tarball} IS_NEWER_THAN ${lzma_sdk_stamp})
    file(REMOVE_RECURSE ${lzma_sdk_unpacked})
    list(TRANSFORM LZMA_SDK_FILES PREPEND "*/C/" OUTPUT_VARIABLE lzma_sdk_patterns)
    file(ARCHIVE_EXTRACT INPUT ${lzma_sdk_tarball} DESTINATION ${lzma_sdk_unpacked} PATTERNS ${lzma_sdk_patterns})
    file(WRITE ${lzma_sdk_stamp} ${lzma_sdk_tarball})
  endif()
  file(GLOB lzma_sdk_c_dirs LIST_DIRECTORIES true ${lzma_sdk_unpacked}/*/C)
  if(NOT lzma_sdk_c_dirs)
    message(FATAL_ERROR "${lzma_sdk_tarball} holds no C/ folder of the LZMA SDK: it is not the source package 7zip, "
                        "or it is damaged. Remove it and ${LZMA_SDK_HOW_TO_GET}.")
  endif()
  list(GET lzma_sdk_c_dirs 0 LZMA_SDK_DIR)
elseif(NOT LZMA_SDK_DIR)
  message(FATAL_ERROR "LZMA_SDK_DIR is not set: the board side is built as part of the host build, which passes it.")
endif()

foreach(file ${LZMA_SDK_FILES})
  if(NOT EXISTS ${LZMA_SDK_DIR}/${file})
    message(FATAL_ERROR "The LZMA SDK's ${file} is missing from ${LZMA_SDK_DIR}. ${LZMA_SDK_HOW_TO_GET}.")
  endif()
endforeach()

# The release, read from the sources themselves (the package's version
# string names an older one).
file(STRINGS ${LZMA_SDK_DIR}/7zVersion.h lzma_sdk_version_lines REGEX "^#define MY_VER_(MAJOR|MINOR) ")
string(REGEX MATCH "MY_VER_MAJOR ([0-9]+)" _ "${lzma_sdk_version_lines}")
set(lzma_sdk_major ${CMAKE_MATCH_1})
string(REGEX MATCH "MY_VER_MINOR ([0-9]+)" _ "${lzma_sdk_version_lines}")
set(lzma_sdk_minor ${CMAKE_MATCH_1})
if(lzma_sdk_major STREQUAL "" OR lzma_sdk_minor STREQUAL "")
  message(FATAL_ERROR "${LZMA_SDK_DIR}/7zVersion.h states no release. ${LZMA_SDK_HOW_TO_GET}.")
endif()
if(lzma_sdk_minor LESS 10)
  set(LZMA_SDK_RELEASE ${lzma_sdk_major}.0${lzma_sdk_minor})
else()
  set(LZMA_SDK_RELEASE ${lzma_sdk_major}.${lzma_sdk_minor})
endif()
if(LZMA_SDK_RELEASE VERSION_LESS LZMA_SDK_LEAST_RELEASE)
  message(FATAL_ERROR "The LZMA SDK in ${LZMA_SDK_DIR} is release ${LZMA_SDK_RELEASE}; the loader needs "
                      "${LZMA_SDK_LEAST_RELEASE} or later. Remove the old files from ${LZMA_SDK_DOWNLOADS} and "
                      "run scripts/install-deps on a Debian release whose 7zip carries it.")
endif()
message(STATUS "LZMA SDK: the decoder of release ${LZMA_SDK_RELEASE}, from ${LZMA_SDK_DIR}")
