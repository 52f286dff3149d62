; Both windows on every background with each combination logic and inversion. Window 1 = [40, 140],
; window 2 = [100, 220]. Mode 0; layer n is drawn only in band n (56 lines each) as a solid colour:
;   BG1 (red):    W1, W2, OR       -> visible [0, 40) and [221, 256)
;   BG2 (green):  W1 inverted, W2, AND -> visible [0, 141) and [221, 256)
;   BG3 (blue):   W1, W2 inverted, XOR -> visible [40, 100) and [141, 221)
;   BG4 (yellow): W1 inverted, W2, XNOR -> visible [0, 40), [100, 141) and [221, 256)
.include "scene_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $4000, tiles, tiles_end - tiles
    load_cgram 0, palette, palette_end - palette
    .repeat 4, layer
        fill_vram layer * $400 + layer * 7 * 32, 7 * 32, 1
        scroll_layer layer + 1, 0, $3FF
    .endrepeat
    a8
    stz BGMODE
    stz BG1SC
    lda #$04
    sta BG2SC
    lda #$08
    sta BG3SC
    lda #$0C
    sta BG4SC
    lda #$44
    sta BG12NBA
    sta BG34NBA
    lda #40
    sta WH0
    lda #140
    sta WH1
    lda #100
    sta WH2
    lda #220
    sta WH3
    lda #$0A | ($0B << 4)   ; BG1: W1, W2; BG2: W1 inverted, W2
    sta W12SEL
    lda #$0E | ($0B << 4)   ; BG3: W1, W2 inverted; BG4: W1 inverted, W2
    sta W34SEL
    lda #$00 | ($01 << 2) | ($02 << 4) | ($03 << 6)
    sta WBGLOG
    lda #$0F
    sta TM
    sta TMW
    screen_on_and_wait

tiles:
    tile_data 2, {0}
    tile_data 2, {1 + (py = 7)}
tiles_end:

palette:
    .word RGB(6, 6, 6), RGB(31, 0, 0), RGB(16, 0, 0), 0
    .res 28 * 2
    .word 0, RGB(0, 31, 0), RGB(0, 16, 0), 0
    .res 28 * 2
    .word 0, RGB(0, 0, 31), RGB(0, 0, 16), 0
    .res 28 * 2
    .word 0, RGB(31, 31, 0), RGB(16, 16, 0), 0
    .res 28 * 2
palette_end:

scene_cartridge "SCENE WINDOWS"
