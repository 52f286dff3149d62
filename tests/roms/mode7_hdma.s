; Mode 7 with HDMA-changed matrices: a floor in perspective. Two HDMA channels write A and D
; (each twice, low then high) on every line, from 2x zoomed out at the top to nearly 5x zoomed in
; at the bottom; B and C are 0. The plane repeats (outside mode 0) and is mirrored left to right
; ($211A bit 0), about the centre (128, 0).
.include "mode7_common.inc"

.segment "CODE"
reset:
    snes_init
    load_plane
    load_cgram 0, plane_palette, 16
    mode7_register M7A, 256
    mode7_register M7B, 0
    mode7_register M7C, 0
    mode7_register M7D, 256
    mode7_register M7X, 128
    mode7_register M7Y, 0
    scroll_layer 1, 0, 0
    a8
    lda #$01 ; repeat, flipped horizontally
    sta M7SEL
    lda #$07
    sta BGMODE
    lda #$01
    sta TM
    lda #$02 ; one register written twice
    sta DMAP0
    sta DMAP0 + $10
    lda #<M7A
    sta BBAD0
    lda #<M7D
    sta BBAD0 + $10
    ldx #.loword(scale_table)
    stx A1T0L
    stx A1T0L + $10
    lda #^scale_table
    sta A1B0
    sta A1B0 + $10
    lda #$03
    sta HDMAEN
    screen_on_and_wait

; Per line L: 256 * 48 / (L + 24), in two runs of 112 lines (repeat mode: one word per line).
scale_table:
    .repeat 2, half
        .byte $80 | 112
        .repeat 112, i
            .word 256 * 48 / (half * 112 + i + 24)
        .endrepeat
    .endrepeat
    .byte 0

    plane_data

scene_cartridge "MODE7 HDMA"
