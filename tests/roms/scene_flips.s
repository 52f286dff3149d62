; Tile flips. Top half: BG1 (mode 1, 4 bpp) 8x8 tiles with an asymmetric mark (a bar along the top,
; a bar down the left side, a dot at (5, 4)); map columns cycle through no flip, horizontal,
; vertical and both. Bottom half: BG2 16x16 tiles made of four such parts in different colours
; (top-left reds, top-right greens, bottom-left blues, bottom-right greys), columns cycling the
; same flips, so both the parts' order and each part's own pixels turn.
.include "scene_common.inc"

.macro mark_tile base
    tile_data 4, {(base) + ((py = 0) & (px < 6)) + 2 * ((px = 0) & (py > 0)) + ((px = 5) & (py = 4))}
.endmacro

.segment "CODE"
reset:
    snes_init
    load_vram $2000, tiles, tiles_end - tiles
    load_cgram 0, palette, palette_end - palette
    ; BG1 map ($0000): rows 0-13 cycle the flips by column.
    a8
    lda #$80
    sta VMAIN
    ldx #$0000
    stx VMADDL
    a16
    ldy #0
:   tya
    and #$0003
    xba
    asl
    asl
    asl
    asl
    asl
    asl                     ; (column & 3) << 14
    ora #$0001
    sta VMDATAL
    iny
    cpy #14 * 32
    bne :-
    a8
    ; BG2 map ($0400, 16x16 tiles): rows 7-13 cycle the flips on tile $20.
    ldx #$0400 + 7 * 32
    stx VMADDL
    a16
    ldy #0
:   tya
    and #$0003
    xba
    asl
    asl
    asl
    asl
    asl
    asl
    ora #$0020
    sta VMDATAL
    iny
    cpy #7 * 32
    bne :-
    a8
    scroll_layer 1, 0, $3FF
    scroll_layer 2, 0, $3FF
    a8
    lda #$21                ; mode 1, BG2 16x16
    sta BGMODE
    stz BG1SC
    lda #$04
    sta BG2SC
    lda #$22
    sta BG12NBA
    lda #$03
    sta TM
    screen_on_and_wait

tiles:
    tile_data 4, {0}
    mark_tile 1
    .res ($20 - 2) * 32
    mark_tile 1
    mark_tile 4
    .res ($30 - $22) * 32
    mark_tile 7
    mark_tile 10
tiles_end:

palette:
    .word RGB(0, 0, 0)
    .word RGB(10, 0, 0), RGB(31, 0, 0), RGB(31, 20, 20)
    .word RGB(0, 10, 0), RGB(0, 31, 0), RGB(20, 31, 20)
    .word RGB(0, 0, 10), RGB(0, 0, 31), RGB(20, 20, 31)
    .word RGB(8, 8, 8), RGB(20, 20, 20), RGB(31, 31, 31)
palette_end:

scene_cartridge "SCENE FLIPS"
