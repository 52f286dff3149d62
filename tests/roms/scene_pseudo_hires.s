; Pseudo hi-res ($2133 bit 3): the two screens alternate column by column, so at 256 pixels they
; are averaged. BG1 (red-to-yellow bars, left 160 pixels) is on the main screen only, BG2 (green
; ramp, right 192 pixels) on the sub screen only, BG3 (white dots, lower half) on both.
.include "scene_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $2000, tiles, tiles_end - tiles
    load_cgram 0, palette, palette_end - palette
    load_vram $4000, dots, dots_end - dots
    fill_vram $0800 + 14 * 32, 14 * 32, $0C01
    .repeat 32, row
        fill_vram $0000 + row * 32, 20, 1
        fill_vram $0400 + row * 32 + 8, 24, 2
    .endrepeat
    scroll_layer 1, 0, $3FF
    scroll_layer 2, 0, $3FF
    scroll_layer 3, 0, $3FF
    fixed_colour 12, 4, 16
    a8
    lda #$01
    sta BGMODE
    stz BG1SC
    lda #$04
    sta BG2SC
    lda #$08
    sta BG3SC
    lda #$22
    sta BG12NBA
    lda #$04
    sta BG34NBA
    lda #$05
    sta TM
    lda #$06
    sta TS
    lda #$08
    sta SETINI
    screen_on_and_wait


tiles:
    tile_data 4, {0}
    tile_data 4, {1 + (px >> 1)}
    tile_data 4, {5 + (py >> 1)}
tiles_end:

palette:
    .word RGB(2, 2, 12)
    .word RGB(31, 0, 0), RGB(31, 10, 0), RGB(31, 20, 0), RGB(31, 31, 0)
    .word RGB(4, 8, 4), RGB(8, 14, 8), RGB(12, 20, 12), RGB(16, 26, 16)
    .res (15 - 9) * 2
    .word RGB(31, 31, 31)   ; entry 15: BG3's colour 3 (2 bpp palette 3)
palette_end:
dots:
    tile_data 2, {0}
    tile_data 2, {3 * ((px & 3) = 1) * ((py & 3) = 1)}
dots_end:

scene_cartridge "SCENE PSEUDO HIRES"
