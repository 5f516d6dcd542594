# The board side: everything that runs on the MIPS core.
# Not PIC and not PIE (this gcc builds PIE by default), no small-data
# section. No jump tables: nothing but the strings may lie between the code
# and the payload stream. No loop-to-memcpy rewriting: memcpy itself is a loop.
# One section per function, so the link drops what the loader never calls.
set(BOARD_COMMON_FLAGS
  -march=mips32r2 -EL -msoft-float
  -mno-abicalls -fno-pic -fno-pie -G0
  -ffreestanding -nostdlib
  -fno-jump-tables -fno-tree-loop-distribute-patterns
  -fno-asynchronous-unwind-tables -fno-unwind-tables
  -ffunction-sections
  -Wall -Wextra)
separate_arguments(BOARD_OPT_FLAGS UNIX_COMMAND "${LOADER_OPT_FLAGS}")

add_compile_options(
  ${BOARD_COMMON_FLAGS}
  "$<$<COMPILE_LANGUAGE:C,CXX>:${BOARD_OPT_FLAGS}>"
  "$<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions;-fno-rtti;-fno-threadsafe-statics;-fno-use-cxa-atexit;-std=c++17>")
include_directories(${CMAKE_SOURCE_DIR})
if(LOADER_UART_BASE)
  add_compile_definitions(UART_BASE=${LOADER_UART_BASE})
endif()

add_subdirectory(console)
add_subdirectory(boot)
add_subdirectory(image)
add_subdirectory(testkernel)
add_subdirectory(tests/board_programs)
