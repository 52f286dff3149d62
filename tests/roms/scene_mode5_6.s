; Modes 5 and 6 drawn at 256 pixels: HDMA switches $2105 from mode 5 (top half) to mode 6 (bottom
; half) as the picture is drawn. BG1 (4 bpp in both) shows a diagonal ramp of 15 colours with
; transparent pixel 0 every 16; BG2 (2 bpp, mode 5 only) shows dots behind it.
.include "scene_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $2000, bg1_tiles, bg1_tiles_end - bg1_tiles
    load_vram $4000, bg2_tiles, bg2_tiles_end - bg2_tiles
    load_cgram 0, palette, palette_end - palette
    fill_vram $0000, 32 * 32, 1
    fill_vram $0400, 32 * 32, 1
    scroll_layer 1, 0, $3FF
    scroll_layer 2, 0, $3FF
    a8
    lda #$05
    sta BGMODE
    stz BG1SC
    lda #$04
    sta BG2SC
    lda #$42
    sta BG12NBA
    lda #$03
    sta TM
    hdma_bytes 0, BGMODE, mode_table
    lda #$01
    sta HDMAEN
    screen_on_and_wait

mode_table:
    .byte 112, $05, 112, $06, 0

bg1_tiles:
    tile_data 4, {0}
    tile_data 4, {(px + py) & 15}
bg1_tiles_end:
bg2_tiles:
    tile_data 2, {0}
    tile_data 2, {((px & 1) = 0) * ((py & 1) = 0) * 3}
bg2_tiles_end:

palette:
    .word RGB(2, 2, 2)
    .repeat 15, i
        .word RGB(2 * i + 2, 31 - 2 * i, 16)
    .endrepeat
palette_end:

scene_cartridge "SCENE MODE 5 6"
