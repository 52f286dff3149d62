; Logs what the CPU-side registers show frame by frame, for the I/O tests:
;  - $7E:1000 + 2n: the pad word of frame n ($4218/$4219 once the automatic read is done);
;  - $7E:0F00: frames logged (16 bits);
;  - $7E:0E00: scan line seen by the V-timer IRQ (counter latch), $7E:0E02: IRQs taken (16 bits);
;  - $7E:2000..: one byte per H-blank from HDMA channel 1 through the work-RAM port, restarted at
;    $7E:2000 every V-blank; the table numbers the lines 0, 1, 2, ...
.p816
.include "snes.inc"

FRAMES    = $0F00
PADS      = $1000
IRQ_LINE  = $0E00
IRQ_COUNT = $0E02

.segment "CODE"
reset:
    snes_init
    rep #$20
    .a16
    stz FRAMES
    stz IRQ_COUNT
    stz IRQ_LINE
    sep #$20
    .a8
    jsr point_wram_port
    ; HDMA channel 1: mode 0, direct table, to $2180.
    stz DMAP0 + $10
    lda #$80
    sta BBAD0 + $10
    ldx #.loword(line_table)
    stx A1T0L + $10
    lda #^line_table
    sta A1B0 + $10
    lda #$02
    sta HDMAEN
    ; V-timer IRQ at line 100, automatic joypad reading.
    ldx #100
    stx VTIMEL
    lda #$21
    sta NMITIMEN
    cli

frame:
    lda HVBJOY
    bpl frame               ; wait for V-blank
reading:
    lda HVBJOY
    lsr a
    bcs reading             ; automatic reading still running
    rep #$20
    .a16
    lda FRAMES
    asl a
    tax
    lda JOY1L
    sta PADS,x
    inc FRAMES
    sep #$20
    .a8
    jsr point_wram_port
blank:
    lda HVBJOY
    bmi blank               ; wait for the end of V-blank
    bra frame

point_wram_port:
    ldx #$2000
    stx WMADDL
    stz WMADDH
    rts

irq:
    rep #$20
    .a16
    pha
    sep #$20
    .a8
    lda TIMEUP              ; acknowledge
    lda SLHV                ; latch the counters
    lda OPVCT
    sta IRQ_LINE
    lda OPVCT
    and #$01
    sta IRQ_LINE + 1
    rep #$20
    .a16
    inc IRQ_COUNT
    pla
    rti

ignore:
    rti

.segment "RODATA"
line_table:
    .byte $FF               ; 127 lines, a byte on each
    .repeat 127, i
        .byte i
    .endrepeat
    .byte $FF
    .repeat 127, i
        .byte 127 + i
    .endrepeat
    .byte $00

cartridge_header "IO FRAME LOG TEST", $20, $00, $05, $00
cartridge_vectors reset, ignore, irq, ignore
