/* ORDNAMES.COM: one 64 KiB segment. DOS loads the file at offset 0x100,
   after the program segment prefix, and sets SP to the top of the
   segment. The file holds code, constants and data; the zeroed data (the
   I/O buffers) and the stack lie above it in memory only. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* Stack kept free above the zeroed data: the deepest call chain needs
   under 2 KiB (gcc -fstack-usage), and interrupt handlers run on it too. */
stack_reserve = 4096;

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.text.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* Nothing would run static constructors or destructors: allow none. */
  .static_init : { *(.init_array* .ctors* .fini_array* .dtors*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
  }
  /* The start-up code exits when SP lies below this. */
  __stack_limit = __bss_end + stack_reserve;
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame*) *(.debug*) }
}

ASSERT(SIZEOF(.static_init) == 0,
       "ORDNAMES.COM: static constructors or destructors would never run")
ASSERT(__stack_limit <= 0xfffe,
       "ORDNAMES.COM: code, data, buffers and stack exceed its 64 KiB segment")
