; Mode 2 with offset-per-tile: BG1 (4 bpp) shows 8-line horizontal stripes of eight colours, BG2
; (4 bpp) a dim checkerboard behind it; each BG1 tile has a grey left edge. BG3's map holds the offsets: screen column c + 1 takes
; vertical offset 4c from row 1 of the table, and every fourth column also a horizontal offset of
; 4 from row 0, so the stripes climb in steps and some columns are shifted sideways.
.include "scene_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $2000, tiles, tiles_end - tiles
    load_cgram 0, palette, palette_end - palette
    ; BG1 map at $0000: row r uses tile 1 + (r & 7).
    .repeat 32, row
        fill_vram $0000 + row * 32, 32, {1 + (row & 7)}
    .endrepeat
    fill_vram $0400, 32 * 32, 9 ; BG2: the checkerboard tile
    ; Offset table at $0800: row 0 horizontal, row 1 vertical entries, enabled for BG1 (bit 13).
    a8
    lda #$80
    sta VMAIN
    ldx #$0800
    stx VMADDL
    ldx #0
:   txa
    and #3
    bne :+
    a16
    lda #$2000 | 4
    bra :++
:   a16
    lda #$0000
:   sta VMDATAL
    a8
    inx
    cpx #32
    bne :---
    ldx #$0820
    stx VMADDL
    a16
    ldx #0
    lda #$2000 | $3FF ; column 0: vertical offset 0 (the value is +1 when taken)
:   sta VMDATAL
    clc
    adc #4
    inx
    cpx #32
    bne :-
    a8
    scroll_layer 1, 0, $3FF
    scroll_layer 2, 0, $3FF
    scroll_layer 3, 0, $3FF
    a8
    lda #$02
    sta BGMODE
    stz BG1SC
    lda #$04
    sta BG2SC
    lda #$08
    sta BG3SC
    lda #$22
    sta BG12NBA
    lda #$03
    sta TM
    screen_on_and_wait

tiles:
    tile_data 4, {0}
    .repeat 8, stripe
        tile_data 4, {1 + stripe + (px = 0) * (9 - stripe)} ; a grey left edge
    .endrepeat
    tile_data 4, {9 + (((px >> 2) ^ (py >> 2)) & 1)}
tiles_end:

palette:
    .word RGB(0, 0, 0)
    .word RGB(31, 0, 0), RGB(31, 16, 0), RGB(31, 31, 0), RGB(0, 31, 0)
    .word RGB(0, 31, 31), RGB(0, 0, 31), RGB(16, 0, 31), RGB(31, 31, 31)
    .word RGB(6, 6, 6), RGB(10, 10, 10)
palette_end:

scene_cartridge "SCENE MODE 2"
