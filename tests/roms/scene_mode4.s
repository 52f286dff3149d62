; Mode 4 with direct colour ($2130 bit 0): BG1 at 8 bits per pixel shows all 256 pixel values as a
; 16x16 grid of 8x8 tiles (value BBGGGRRR taken as the colour itself); the grid repeats below with
; the tile map's palette bits set to the map row & 7, which give each component an extra low bit.
; Left and top tile edges are transparent, so the 2-bit BG2 (a palette hatch) shows through.
.include "scene_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $2000, bg1_tiles, bg1_tiles_end - bg1_tiles
    load_vram $6000, bg2_tiles, bg2_tiles_end - bg2_tiles
    load_cgram 0, palette, palette_end - palette
    ; BG1 map: tile 1 + (r & 15) * 16 + (c & 15) for 0 <= r, c < 32 (the grid repeats), with
    ; palette bits r & 7 in the rows from 16 on.
    a8
    lda #$80
    sta VMAIN
    ldx #$0000
    stx VMADDL
    a16
    ldy #0
:   tya
    and #$000F
    sta $00
    tya
    lsr                     ; (row & 15) * 16 = (y >> 1) & $F0 with y = row * 32 + column
    and #$00F0
    ora $00
    inc a
    sta $02
    tya
    and #$0200              ; rows 16-31
    beq :+
    tya
    asl                     ; (row & 7) << 10 = (y << 5) & $1C00
    asl
    asl
    asl
    asl
    and #$1C00
    ora $02
    sta $02
:   lda $02
    sta VMDATAL
    iny
    cpy #32 * 32
    bne :--
    a8
    fill_vram $0400, 32 * 32, 1
    scroll_layer 1, 0, $3FF
    scroll_layer 2, 0, $3FF
    a8
    lda #$04
    sta BGMODE
    lda #$01
    sta CGWSEL              ; direct colour
    stz BG1SC
    lda #$04
    sta BG2SC
    lda #$62
    sta BG12NBA
    lda #$03
    sta TM
    screen_on_and_wait

; 8 bpp tiles at word $2000: tile 1 + n shows colour n except on its left and top edges.
bg1_tiles:
    .res 64
    .repeat 256, colour
        ; Row 0 empty; rows 1-7 have pixels 1-7 set in the planes of the colour's bits.
        .repeat 4, pair
            .byte 0, 0
            .repeat 7
                .byte ((colour >> (pair * 2)) & 1) * $7F, ((colour >> (pair * 2 + 1)) & 1) * $7F
            .endrepeat
        .endrepeat
    .endrepeat
bg1_tiles_end:
bg2_tiles:
    tile_data 2, {0}
    tile_data 2, {1 + ((px + py) & 1)}
bg2_tiles_end:

palette:
    .word RGB(0, 0, 0), RGB(31, 31, 31), RGB(12, 12, 12)
palette_end:

scene_cartridge "SCENE MODE 4"
