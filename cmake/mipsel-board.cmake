# Cross toolchain for the board: bare-metal MIPS32r2, little-endian.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR mips)

set(CMAKE_C_COMPILER mipsel-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER mipsel-linux-gnu-g++)
set(CMAKE_ASM_COMPILER mipsel-linux-gnu-gcc)
set(CMAKE_LINKER mipsel-linux-gnu-ld)
set(CMAKE_OBJCOPY mipsel-linux-gnu-objcopy)
set(CMAKE_AR mipsel-linux-gnu-ar)

# Nothing here can be test-linked against a C library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
