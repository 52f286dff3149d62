; Mode 3: BG1 at 8 bits per pixel shows all 256 palette entries as a 16x16 grid of 8x8 tiles whose
; left and top edges use colour 0 (transparent), so the 4-bit BG2 shows through the grid lines.
; The palette is a colour ramp; BG2's tile is a grey diagonal hatch.
.include "scene_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $2000, bg1_tiles, bg1_tiles_end - bg1_tiles
    load_vram $6000, bg2_tiles, bg2_tiles_end - bg2_tiles
    ; Palette: entry i = (i & 31, (i >> 3) & 31, 31 - (i >> 3)).
    a8
    stz CGADD
    ldx #0
:   txa
    and #31
    sta $00
    txa
    lsr
    lsr
    lsr
    sta $01
    ; low byte: red | green << 5 (low 3 bits of green)
    lda $01
    asl
    asl
    asl
    asl
    asl
    ora $00
    sta CGDATA
    ; high byte: green >> 3 | blue << 2
    lda $01
    lsr
    lsr
    lsr
    sta $02
    lda #31
    sec
    sbc $01
    asl
    asl
    ora $02
    sta CGDATA
    inx
    cpx #256
    bne :-
    ; BG1 map: tile 1 + (r & 15) * 16 + (c & 15) for 0 <= r, c < 32 (the grid repeats).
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
    sta VMDATAL
    iny
    cpy #32 * 32
    bne :-
    a8
    fill_vram $0400, 32 * 32, 1
    scroll_layer 1, 0, $3FF
    scroll_layer 2, 0, $3FF
    a8
    lda #$03
    sta BGMODE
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
    tile_data 4, {0}
    tile_data 4, {1 + ((px + py) & 1)}
bg2_tiles_end:

scene_cartridge "SCENE MODE 3"
