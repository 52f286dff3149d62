; A Cx4 cartridge (chipset byte $F3) whose title is not a Capcom game's. The 65c816 fills the first
; 2 KB of the chip's RAM with i & $FF, then starts the RAM checksum function at page $0E, word $40
; over and over: it polls the busy bit (bit 6 of $7F5E), compares R0 with the sum worked by hand and
; counts runs and wrong results.
;
; Sum: 8 runs of 0 + 1 + ... + 255 = 8 x 32640 = 261120 = $03FC00.
; WRAM: $0000-$0001 runs finished, $0002-$0003 runs whose R0 was not $03FC00.
.p816
.include "snes.inc"

CX4_RAM    = $6000
CX4_BASE   = $7F49
CX4_PAGE   = $7F4D
CX4_START  = $7F4F
CX4_STATUS = $7F5E
CX4_R0     = $7F80

.segment "CODE"
reset:
    snes_init
    ldx #0
fill:
    txa                     ; the low byte of the index
    sta CX4_RAM,x
    inx
    cpx #$0800
    bne fill
    stz CX4_BASE            ; program base $028000
    lda #$80
    sta CX4_BASE + 1
    lda #$02
    sta CX4_BASE + 2
    lda #$0E                ; page $000E
    sta CX4_PAGE
    stz CX4_PAGE + 1
    rep #$20
    .a16
    stz $00
    stz $02
    sep #$20
    .a8
run:
    lda #$40
    sta CX4_START
wait:
    bit CX4_STATUS          ; V = busy
    bvs wait
    lda CX4_R0
    bne wrong
    lda CX4_R0 + 1
    cmp #$FC
    bne wrong
    lda CX4_R0 + 2
    cmp #$03
    beq right
wrong:
    rep #$20
    .a16
    inc $02
    sep #$20
    .a8
right:
    rep #$20
    .a16
    inc $00
    sep #$20
    .a8
    bra run

ignore:
    rti

; The chip's program, test_2K_ram_chksum at page $0E, word $40: R0 = the sum of RAM bytes 0-$7FF.
.segment "CX4PAGE0E"
    .word $6400             ; 40 mov A, 0
    .word $E060             ; 41 mov R0, A
    .word $E01C             ; 42 mov ram_ptr, A
    .word $E00C             ; 43 mov ram_dta, A
    .word $6C00             ; 44 loop: movb ram_dta.lsb, [ram_ptr + 0]
    .word $600C             ; 45 mov A, ram_dta
    .word $8060             ; 46 add A, A, R0
    .word $E060             ; 47 mov R0, A
    .word $601C             ; 48 mov A, ram_ptr
    .word $8401             ; 49 add A, A, 1
    .word $E01C             ; 4A mov ram_ptr, A
    .word $C40B             ; 4B shr A, 11: zero until ram_ptr reaches $800
    .word $0C44             ; 4C jz loop
    .word $FC00             ; 4D stop

cartridge_header "CX4 LOOP TEST", $20, $F3, $07, $00
cartridge_vectors reset, ignore, ignore, ignore
