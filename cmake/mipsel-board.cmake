# Cross toolchain for the board: bare-metal MIPS32r2, little-endian. The
# commands are LOADER_CROSS_PREFIX (the top-level setting) and their names.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR mips)

if(NOT LOADER_CROSS_PREFIX)
  set(LOADER_CROSS_PREFIX mipsel-linux-gnu-)
endif()
# The compiler checks run in projects of their own; they need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LOADER_CROSS_PREFIX)

set(CMAKE_C_COMPILER ${LOADER_CROSS_PREFIX}gcc)
set(CMAKE_CXX_COMPILER ${LOADER_CROSS_PREFIX}g++)
set(CMAKE_ASM_COMPILER ${LOADER_CROSS_PREFIX}gcc)
set(CMAKE_LINKER ${LOADER_CROSS_PREFIX}ld)
set(CMAKE_OBJCOPY ${LOADER_CROSS_PREFIX}objcopy)
set(CMAKE_AR ${LOADER_CROSS_PREFIX}ar)

# Nothing here can be test-linked against a C library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
