; Sprite priorities against the backgrounds in mode 1. BG1 covers the picture with tiles whose last
; two columns are see-through: low-priority tiles in the left half, high-priority ones in the right.
; Sprites of priority 0-3 (red, green, magenta, white) sit in each half at line 40: on the left
; priorities 2 and 3 are in front of BG1, on the right only 3. BG3, lifted by $2105 bit 3, has a
; band of high-priority tiles (lines 160-191, opaque in the upper four rows of each tile) that covers
; a third row of sprites of every priority.
.include "sprites_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $2000, bg1_tiles, bg1_tiles_end - bg1_tiles
    load_vram $3000, bg3_tiles, bg3_tiles_end - bg3_tiles
    load_vram $4000, sprite_tiles, sprite_tiles_end - sprite_tiles
    load_cgram 0, palette, palette_end - palette
    load_cgram 128, sprite_palette, sprite_palette_end - sprite_palette
    load_oam oam
    .repeat 32, row
        fill_vram $0000 + row * 32, 16, $0001
        fill_vram $0010 + row * 32, 16, $2001
    .endrepeat
    fill_vram $0400, 32 * 32, $0000
    fill_vram $0400 + 20 * 32, 4 * 32, $2401
    scroll_layer 1, 0, $3FF
    scroll_layer 3, 0, $3FF
    a8
    lda #$09 ; mode 1, BG3 lifted
    sta BGMODE
    stz BG1SC
    lda #$04
    sta BG3SC
    lda #$02
    sta BG12NBA
    lda #$03
    sta BG34NBA
    lda #$62 ; sprites 16 and 32 pixels, tiles at word $4000
    sta OBSEL
    lda #$15
    sta TM
    screen_on_and_wait

bg1_tiles:
    tile_data 4, {0}
    tile_data 4, {(px < 6) * 1}
bg1_tiles_end:
bg3_tiles:
    tile_data 2, {0}
    tile_data 2, {(py < 4) * 1}
bg3_tiles_end:
; A 16x16 sprite: tiles 0, 1, $10, $11, colour 1 with a colour-2 dot in each tile's middle.
sprite_tiles:
    tile_data 4, {1 + (px = 3 && py = 3)}
    tile_data 4, {1 + (px = 3 && py = 3)}
    .res 14 * 32
    tile_data 4, {1 + (px = 3 && py = 3)}
    tile_data 4, {1 + (px = 3 && py = 3)}
sprite_tiles_end:

palette:
    .word RGB(2, 2, 6), RGB(0, 8, 24)
    .word 0, 0, 0
    .word RGB(28, 24, 0) ; 5: BG3 palette 1, colour 1
palette_end:
sprite_palette:
    .word 0, RGB(31, 0, 0), RGB(0, 0, 0)
    .res 13 * 2
    .word 0, RGB(0, 31, 0), RGB(0, 0, 0)
    .res 13 * 2
    .word 0, RGB(31, 0, 31), RGB(0, 0, 0)
    .res 13 * 2
    .word 0, RGB(31, 31, 31), RGB(0, 0, 0)
    .res 13 * 2
sprite_palette_end:

oam:
    .repeat 4, p
        oam_sprite 16 + 32 * p, 40, $00, p, p, 0, 0
    .endrepeat
    .repeat 4, p
        oam_sprite 144 + 32 * p, 40, $00, p, p, 0, 0
    .endrepeat
    .repeat 4, p
        oam_sprite 16 + 32 * p, 168, $00, p, p, 0, 0
    .endrepeat
    oam_unused 128 - 12
    .res 32, 0

scene_cartridge "SPRITES PRIORITY"
