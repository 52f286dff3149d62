; Master brightness and forced blanking: BG1 (mode 1) shows red-to-yellow bars across the whole
; line, the backdrop is dark blue on the right, and HDMA sets $2100 per band of 56 lines:
; brightness 15, 10, 4, then forced blank (black).
.include "scene_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $2000, tiles, tiles_end - tiles
    load_cgram 0, palette, palette_end - palette
    .repeat 32, row
        fill_vram $0000 + row * 32, 28, 1
    .endrepeat
    scroll_layer 1, 0, $3FF
    scroll_layer 2, 0, $3FF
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
    hdma_bytes 0, INIDISP, brightness_table
    lda #$01
    sta HDMAEN
    screen_on_and_wait

brightness_table:
    .byte 56, $0F, 56, $0A, 56, $04, 56, $80, 0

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

scene_cartridge "SCENE BRIGHTNESS"
