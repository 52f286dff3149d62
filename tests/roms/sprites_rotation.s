; Priority rotation: sixteen 16x16 sprites in a diagonal chain, each overlapping the one before.
; Without rotation every sprite lies under the one before it; the NMI handler writes $2102 = 8 and
; $2103 = $80 each frame (the rotation ends at every vertical blank), which makes sprite 8 the
; first: sprites 8-15 lie over 0-7, and sprite 8 over sprite 7.
.include "sprites_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $4000, sprite_tiles, sprite_tiles_end - sprite_tiles
    load_cgram 0, backdrop, 2
    load_cgram 128, sprite_palette, sprite_palette_end - sprite_palette
    load_oam oam
    a8
    lda #$62 ; sprites 16 and 32 pixels, tiles at word $4000
    sta OBSEL
    lda #$01
    sta BGMODE
    lda #$10
    sta TM
    screen_on_and_wait

nmi:
    pha
    php
    sep #$20
    .a8
    lda #8
    sta OAMADDL
    lda #$80
    sta OAMADDH
    plp
    pla
    rti

; Tiles 0, 1, $10, $11: colour 1 with a colour-3 edge; tiles 2, 3, $12, $13: colour 2, same edge.
sprite_tiles:
    tile_data 4, {(px = 0 || py = 0) * 2 + 1}
    tile_data 4, {(px = 7 || py = 0) * 2 + 1}
    tile_data 4, {(px = 0 || py = 0) * 1 + 2}
    tile_data 4, {(px = 7 || py = 0) * 1 + 2}
    .res 12 * 32
    tile_data 4, {(px = 0 || py = 7) * 2 + 1}
    tile_data 4, {(px = 7 || py = 7) * 2 + 1}
    tile_data 4, {(px = 0 || py = 7) * 1 + 2}
    tile_data 4, {(px = 7 || py = 7) * 1 + 2}
sprite_tiles_end:

backdrop:
    .word RGB(2, 4, 4)
; Palette p: colour 1 bright, colour 2 dark, colour 3 white.
sprite_palette:
    .repeat 8, p
        .word 0
        .word RGB((p & 1) * 31, ((p >> 1) & 1) * 31, ((p >> 2) & 1) * 31 | (p = 0) * 16)
        .word RGB((p & 1) * 14, ((p >> 1) & 1) * 14, ((p >> 2) & 1) * 14 | (p = 0) * 8)
        .word RGB(31, 31, 31)
        .res 12 * 2
    .endrepeat
sprite_palette_end:

oam:
    .repeat 16, i
        oam_sprite 16 + 12 * i, 30 + 8 * i, (i >> 3) * 2, i & 7, 0, 0, 0
    .endrepeat
    oam_unused 128 - 16
    .res 32, 0

scene_cartridge "SPRITES ROTATION", nmi
