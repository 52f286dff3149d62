; All 128 sprites at once, for the sprite bench: 32x32 sprites (size selection 5, small) in a grid of
; 16 columns and 8 rows, 16 pixels apart so that each overlaps its neighbours, every palette and
; priority, half of them flipped; BG1 in mode 1 behind them, colour math adding the fixed colour on
; sprites (palettes 4-7 only).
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
    fixed_colour 6, 0, 6
    a8
    lda #$01
    sta BGMODE
    stz BG1SC
    lda #$02
    sta BG12NBA
    lda #$A2 ; sprites 32 and 64 pixels, tiles at word $4000
    sta OBSEL
    lda #$11
    sta TM
    lda #$10
    sta CGADSUB
    screen_on_and_wait

bg1_tiles:
    tile_data 4, {0}
    tile_data 4, {1 + ((px ^ py) & 1)}
bg1_tiles_end:
; Sprite tiles 0-3, $10-$13, $20-$23, $30-$33: rings of colours 1-4 around the 32x32 square.
sprite_tiles:
    .repeat 4, row
        .repeat 4, column
            tile_data 4, {1 + ((((column * 8 + px) >> 2) + ((row * 8 + py) >> 2)) & 3)}
        .endrepeat
        .if row < 3
            .res 12 * 32
        .endif
    .endrepeat
sprite_tiles_end:

palette:
    .word RGB(0, 0, 4), RGB(6, 6, 10), RGB(4, 4, 8)
palette_end:
sprite_palette:
    .repeat 8, p
        .word 0
        .word RGB(8 + 3 * p, 4, 4), RGB(4, 8 + 3 * p, 4), RGB(4, 4, 8 + 3 * p), RGB(8 + 3 * p, 8 + 3 * p, 4)
        .res 11 * 2
    .endrepeat
sprite_palette_end:

oam:
    .repeat 128, i
        oam_sprite 16 * (i & 15), 8 + 24 * (i >> 4), $00, i & 7, (i >> 3) & 3, (i >> 1) & 1, (i >> 2) & 1
    .endrepeat
    .res 32, 0

scene_cartridge "SPRITES MANY"
