; The brightness bench: every line HDMA sets the master brightness ($2100) and one palette colour
; ($2121/$2122), while the main loop writes $2100 as fast as it can and now and then moves 16 KB to
; $2100 by general DMA. A picture that changes per write must cost per line, not per write.
.include "scene_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $2000, tiles, tiles_end - tiles
    load_cgram 0, palette, palette_end - palette
    .repeat 32, row
        fill_vram $0000 + row * 32, 32, 1 + (row & 1)
    .endrepeat
    scroll_layer 1, 0, $3FF
    a8
    lda #$01
    sta BGMODE
    stz BG1SC
    lda #$02
    sta BG12NBA
    lda #$01
    sta TM
    hdma_bytes 0, INIDISP, brightness_table
    ; Channel 1, pattern +0 +0 +1 +1 from $2121: entry, entry again, colour low, colour high.
    lda #$03
    sta DMAP0 + $10
    lda #<CGADD
    sta BBAD0 + $10
    ldx #.loword(colour_table)
    stx A1T0L + $10
    lda #^colour_table
    sta A1B0 + $10
    lda #$03
    sta HDMAEN
    lda #$0F
    sta INIDISP
    lda #$80
    sta NMITIMEN
    ; Channel 7 moves 16 KB of this bank's code and data to $2100 after every 1024 writes.
    stz DMAP0 + $70
    stz BBAD0 + $70
    lda #^reset
    sta A1B0 + $70
main_loop:
    ldy #1024
:   tya
    and #$0F
    sta INIDISP
    dey
    bne :-
    ldx #$8000
    stx A1T0L + $70
    ldx #$4000
    stx DAS0L + $70
    lda #$80
    sta MDMAEN
    bra main_loop

; 224 lines in two runs of 112, one byte per line.
brightness_table:
    .repeat 2
        .byte $80 | 112
        .repeat 112, line
            .byte 15 - ((line >> 3) & 7)
        .endrepeat
    .endrepeat
    .byte 0

; Colour 1 (CGRAM entry 1) gets a new red every line.
colour_table:
    .repeat 2
        .byte $80 | 112
        .repeat 112, line
            .byte 1, 1
            .word RGB(line & 31, 8, 16)
        .endrepeat
    .endrepeat
    .byte 0

tiles:
    tile_data 2, {0}
    tile_data 2, {1 + ((px + py) & 1)}
    tile_data 2, {3 - ((px ^ py) & 1)}
tiles_end:

palette:
    .word RGB(2, 2, 12), RGB(31, 0, 0), RGB(8, 31, 8), RGB(31, 31, 31)
palette_end:

scene_cartridge "BENCH BRIGHTNESS"
