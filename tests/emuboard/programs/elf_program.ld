/* Code at the load address, data in a segment of its own further up. */
ENTRY(_start)
PHDRS {
  text PT_LOAD;
  data PT_LOAD;
}
SECTIONS {
  . = 0x80001000;
  .text : { *(.text) } :text
  . = 0x80020000;
  .data : { *(.data) } :data
  .bss : { *(.bss) } :data
  /DISCARD/ : { *(.reginfo) *(.MIPS.abiflags) *(.pdr) *(.gnu.attributes) }
}
