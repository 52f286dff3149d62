; Sprites and colour math, fixed colour (0, 10, 0). Upper half: BG1 (grey stripes) on the main
; screen, sprites only on the sub screen, BG1 with add-half math ($2131 = $41): where a sprite is on
; the sub screen the two are averaged; elsewhere the fixed colour is added in full (the half applies
; to sub-screen pixels only). Lower half, from line 112 on (HDMA): priority-3 sprites on the main
; screen too, nothing on the sub screen, colour math on sprites only ($2131 = $10): palettes 4-7
; get the fixed colour added, palettes 0-3 never take part.
.include "sprites_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $2000, bg1_tiles, bg1_tiles_end - bg1_tiles
    load_vram $4000, sprite_tiles, sprite_tiles_end - sprite_tiles
    load_cgram 0, palette, palette_end - palette
    load_cgram 128, sprite_palette, sprite_palette_end - sprite_palette
    load_oam oam
    fill_vram $0000, 32 * 32, $0001
    scroll_layer 1, 0, $3FF
    fixed_colour 0, 10, 0
    a8
    lda #$01
    sta BGMODE
    stz BG1SC
    lda #$02
    sta BG12NBA
    lda #$62 ; sprites 16 and 32 pixels, tiles at word $4000
    sta OBSEL
    lda #$02 ; colour math with the sub screen
    sta CGWSEL
    hdma_bytes 0, TM, main_table
    hdma_bytes 1, TS, sub_table
    hdma_bytes 2, CGADSUB, math_table
    lda #$07
    sta HDMAEN
    screen_on_and_wait

main_table:
    .byte 112, $01, 1, $11, 0
sub_table:
    .byte 112, $10, 1, $00, 0
math_table:
    .byte 112, $41, 1, $10, 0

bg1_tiles:
    tile_data 4, {0}
    tile_data 4, {1 + ((px >> 1) & 1)}
bg1_tiles_end:
sprite_tiles:
    tile_data 4, {1}
    tile_data 4, {1}
    .res 14 * 32
    tile_data 4, {1}
    tile_data 4, {1}
sprite_tiles_end:

palette:
    .word RGB(0, 0, 0), RGB(16, 16, 16), RGB(8, 8, 8)
palette_end:
; Palette p, colour 1: red for p < 4, blue for p >= 4, brighter with p.
sprite_palette:
    .repeat 8, p
        .word 0
        .word RGB((p < 4) * (10 + 6 * p), 0, (p >= 4) * (10 + 6 * (p - 4)))
        .res 14 * 2
    .endrepeat
sprite_palette_end:

oam:
    .repeat 8, p
        oam_sprite 8 + 30 * p, 40, $00, p, 0, 0, 0
    .endrepeat
    .repeat 8, p
        oam_sprite 8 + 30 * p, 150, $00, p, 3, 0, 0
    .endrepeat
    oam_unused 128 - 16
    .res 32, 0

scene_cartridge "SPRITES SUBSCREEN"
