// Start-up of a .COM program. DOS loads it at offset 0x100 of one segment
// with CS = DS = ES = SS and sets only SP. Before any 32-bit instruction
// runs this checks for a 386 and for a segment big enough for the zeroed
// data and the stack (com.ld defines both ends); then it clears the upper
// half of ESP, which the compiled code addresses the stack with, zeroes the
// .bss that DOS leaves as it finds it, calls dos_main and exits (AH=4Ch)
// with its result.
#include "start.h"

asm(R"(
        .pushsection .text.start, "ax", @progbits
        .code16
        .globl _start
_start:
        cld
        # On an 8086 FLAGS bits 12-15 cannot be cleared; on a 286 in real
        # mode bits 12-14 cannot be set.
        pushfw
        popw    %bx
        movw    %bx, %ax
        andw    $0x0fff, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xf000, %ax
        cmpw    $0xf000, %ax
        je      .Lneeds_386
        movw    %bx, %ax
        orw     $0x7000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        pushw   %bx
        popfw
        testw   $0x7000, %ax
        jz      .Lneeds_386

        cmpw    $__stack_limit, %sp
        jb      .Lno_memory

        movzwl  %sp, %esp
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorw    %ax, %ax
        rep stosb
        calll   dos_main
        movb    $0x4c, %ah
        int     $0x21

.Lneeds_386:
        movw    $.Lneeds_386_text, %dx
        movw    $.Lneeds_386_size, %cx
        jmp     .Lfail
.Lno_memory:
        movw    $.Lno_memory_text, %dx
        movw    $.Lno_memory_size, %cx
.Lfail:
        movw    $2, %bx
        movb    $0x40, %ah
        int     $0x21
        movw    $0x4c01, %ax
        int     $0x21

.Lneeds_386_text:
        .ascii  "ordnames: needs a 386 or later\r\n"
        .set    .Lneeds_386_size, . - .Lneeds_386_text
.Lno_memory_text:
        .ascii  "ordnames: not enough memory\r\n"
        .set    .Lno_memory_size, . - .Lno_memory_text

        .code16gcc
        .popsection
)");
