; Sprite sizes, flips and the second tile table. Size selection 3 (16 and 32 pixels), tiles at word
; $4000, the second table 8 KB further on. Each tile has its own colour and a white top and left
; edge, so flips show as edges moving to the other sides. Row 1: small sprites plain, flipped
; horizontally, vertically, both; row 2: the same large; row 3: tile $100 (second table), a small
; sprite at X -8 (right half shown), a large one cut by the right edge; a large sprite at Y 240
; shows its lower half at the top of the picture.
.include "sprites_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $4000, tiles, tiles_end - tiles
    load_vram $6000, second_table, second_table_end - second_table
    load_cgram 0, backdrop, 2
    load_cgram 128, palette, palette_end - palette
    load_oam oam
    a8
    lda #$6A ; size selection 3, gap 1, base 2 (word $4000)
    sta OBSEL
    lda #$01
    sta BGMODE
    lda #$10
    sta TM
    screen_on_and_wait

; Tiles 0-$33 of the first table: colour 1 + (tile & 3) + 4 * ((tile >> 4) & 3), edges colour 15.
tiles:
    .repeat $34, k
        tile_data 4, {(px = 0 || py = 0) * 15 + (px <> 0 && py <> 0) * (1 + (k & 3) + 4 * ((k >> 4) & 3))}
    .endrepeat
tiles_end:
; Tile $100: a checkerboard of colours 13 and 14.
second_table:
    tile_data 4, {13 + ((px ^ py) & 1)}
second_table_end:

backdrop:
    .word RGB(4, 4, 8)
palette:
    .word 0
    .word RGB(31, 0, 0), RGB(31, 16, 0), RGB(31, 31, 0), RGB(16, 31, 0)
    .word RGB(0, 31, 0), RGB(0, 31, 16), RGB(0, 31, 31), RGB(0, 16, 31)
    .word RGB(0, 0, 31), RGB(16, 0, 31), RGB(31, 0, 31), RGB(31, 0, 16)
    .word RGB(12, 12, 12), RGB(20, 20, 20), RGB(31, 31, 31)
palette_end:

oam:
    oam_sprite 16, 16, $00, 0, 0, 0, 0
    oam_sprite 48, 16, $00, 0, 0, 1, 0
    oam_sprite 80, 16, $00, 0, 0, 0, 1
    oam_sprite 112, 16, $00, 0, 0, 1, 1
    oam_sprite 16, 56, $00, 0, 0, 0, 0
    oam_sprite 64, 56, $00, 0, 0, 1, 0
    oam_sprite 112, 56, $00, 0, 0, 0, 1
    oam_sprite 160, 56, $00, 0, 0, 1, 1
    oam_sprite 16, 104, $100, 0, 0, 0, 0
    oam_sprite $F8, 120, $00, 0, 0, 0, 0
    oam_sprite 240, 104, $00, 0, 0, 0, 0
    oam_sprite 200, 240, $00, 0, 0, 0, 0
    oam_unused 128 - 12
    ; High table: sprites 4-7 large; 9 with X bit 8 (X = -8); 10 and 11 large.
    .byte $00, $AA, $A4
    .res 29, 0

scene_cartridge "SPRITES SIZES"
