; Colour math against the fixed colour only ($2130 = $00: the sub screen is not drawn). Main
; screen: BG1 shows red-to-yellow bars on the left 160 pixels, the backdrop elsewhere; BG2 is a
; horizontal ramp that is not used, and the fixed colour (a dim violet) is combined everywhere.
; HDMA sets $2131 per band of 56 lines: add, add-half, subtract, subtract-half (the half forms
; halve BG1 but not the backdrop against the fixed colour).
.include "scene_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $2000, tiles, tiles_end - tiles
    load_cgram 0, palette, palette_end - palette
    .repeat 32, row
        fill_vram $0000 + row * 32, 20, 1
        fill_vram $0400 + row * 32 + 8, 24, 2
    .endrepeat
    scroll_layer 1, 0, $3FF
    scroll_layer 2, 0, $3FF
    fixed_colour 12, 4, 16
    a8
    lda #$01
    sta BGMODE
    stz BG1SC
    lda #$04
    sta BG2SC
    lda #$22
    sta BG12NBA
    lda #$01
    sta TM
    lda #$02
    sta TS
    stz CGWSEL
    hdma_bytes 0, CGADSUB, math_table
    lda #$01
    sta HDMAEN
    screen_on_and_wait

math_table:
    .byte 56, $21, 56, $61, 56, $A1, 56, $E1, 0

tiles:
    tile_data 4, {0}
    tile_data 4, {1 + (px >> 1)}
    tile_data 4, {5 + (py >> 1)}
tiles_end:

palette:
    .word RGB(2, 2, 12)
    .word RGB(31, 0, 0), RGB(31, 10, 0), RGB(31, 20, 0), RGB(31, 31, 0)
    .word RGB(4, 8, 4), RGB(8, 14, 8), RGB(12, 20, 12), RGB(16, 26, 16)
palette_end:

scene_cartridge "SCENE MATH FIXED"
