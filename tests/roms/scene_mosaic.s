; Mosaic. BG1 (mode 1, 4 bpp) shows a colour ramp that changes every pixel in both directions; HDMA
; sets $2106 per band of 56 lines: mosaic off, 3x3 blocks, 8x8 and 16x16 blocks, each on BG1
; only. BG2, never mosaicked, shows a fine checkerboard through BG1's transparent pixels (colour 0
; on one diagonal of each tile), scrolled by (3, 5); BG1 is scrolled by (3, 3).
.include "scene_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $2000, tiles, tiles_end - tiles
    load_cgram 0, palette, palette_end - palette
    ; BG1 map: tile 1 with palette (column + row) & 7, so neighbouring blocks differ.
    a8
    lda #$80
    sta VMAIN
    ldx #$0000
    stx VMADDL
    a16
    ldy #0
:   tya
    lsr
    lsr
    lsr
    lsr
    lsr
    sta $00
    tya
    clc
    adc $00
    and #$0007
    xba
    asl
    asl
    ora #$0001
    sta VMDATAL
    iny
    cpy #32 * 32
    bne :-
    a8
    fill_vram $0400, 32 * 32, 2
    scroll_layer 1, 3, 3
    scroll_layer 2, 3, 5
    a8
    lda #$01
    sta BGMODE
    stz BG1SC
    lda #$04
    sta BG2SC
    lda #$22
    sta BG12NBA
    lda #$03
    sta TM
    hdma_bytes 0, MOSAIC, mosaic_table
    lda #$01
    sta HDMAEN
    screen_on_and_wait

mosaic_table:
    .byte 56, $01, 56, $21, 56, $71, 56, $F1, 0

tiles:
    tile_data 4, {0}
    tile_data 4, {(px <> py) * (1 + ((px + 2 * py) & 7) + 7 * (px > py))}
    tile_data 4, {15 * ((px + py) & 1)}
tiles_end:

palette:
    .repeat 8, p
        .word RGB(0, 0, 0)
        .repeat 14, i
            .word RGB((31 - 2 * i + 4 * p) & 31, (2 * i + 3 * p) & 31, (10 + i + 5 * p) & 31)
        .endrepeat
        .word RGB(10, 10, 10)
    .endrepeat
palette_end:

scene_cartridge "SCENE MOSAIC"
