// The boot sequence: banner, payload header, unpacking, hand-off.
#include <LzmaDec.h>

#include "boot/halt.h"
#include "boot/handoff.h"
#include "boot/loader_variables.h"
#include "boot/payload.h"
#include "boot/unpack.h"
#include "config/settings.h"
#include "console/console.h"

namespace {

constexpr int kPropertiesBlockSize = 5;  // properties byte and dictionary size

uint32_t read_le32() {
  uint32_t word = 0;
  for (int shift = 0; shift < 32; shift += 8) word |= payload_next_byte() << shift;
  return word;
}

}  // namespace

extern "C" [[noreturn]] void boot_main(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3) {
  console_printf("\n\nKavrune kernel loader for MIPS based SoC\n");
  console_printf("Written by the Kavrune firmware developers\n");

  kernel_load_address = KERNEL_LOAD_ADDRESS;
  payload_cursor = reinterpret_cast<uint32_t>(payload_start);
  payload_remaining = static_cast<uint32_t>(image_end - payload_start);

  // The 13-byte header: properties and dictionary size, then the unpacked
  // size, of which only the low word counts.
  unsigned char properties[kPropertiesBlockSize];
  for (unsigned char& byte : properties) byte = static_cast<unsigned char>(payload_next_byte());
  kernel_size = read_le32();
  read_le32();

  CLzmaProps props;
  if (LzmaProps_Decode(&props, properties, kPropertiesBlockSize) != SZ_OK) {
    console_printf("Incorrect LZMA stream properties!\n");
    halt();
  }
  // Outside this range the kernel would be empty or reach the loader itself.
  if (kernel_size == 0 || kernel_size > MAX_KERNEL_SIZE) {
    console_printf("Incorrect kernel size in LZMA stream!\n");
    halt();
  }
  decoder_state[0] = props.lc;
  decoder_state[1] = props.lp;
  decoder_state[2] = props.pb;

  unpack_kernel();
  start_kernel(a0, a1, a2, a3);
}
