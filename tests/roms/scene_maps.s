; The four tile-map shapes. Each 32x32 screen of a map has its own tile (screen 0 a filled square,
; 1 a bar, 2 a cross, 3 a dot), so the picture shows which screen appears where. BG1-BG4 (mode 0)
; use shapes 0-3, each scrolled so the seam between layer x 255 and 256 falls in the middle of the
; layer's quarter of the picture and the seam between layer lines 255 and 256 on picture line 100.
; The two windows, W1 = [0, 127] and W2 = [64, 191], with inversion and OR logic give each layer
; its quarter: BG1 inside W1 outside W2, BG2 inside both, BG3 inside W2 outside W1, BG4 outside both.
.include "scene_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $4000, tiles, tiles_end - tiles
    load_cgram 0, palette, palette_end - palette
    ; Layer n's map at word $0000 + $1000 n: four screens of 1024 words, screen s filled with tile
    ; 1 + s in palette block n (mode 0: 32 colours per layer).
    .repeat 4, layer
        .repeat 4, screen
            fill_vram layer * $1000 + screen * $400, 32 * 32, {1 + screen}
        .endrepeat
        scroll_layer layer + 1, 224 - 64 * layer, 155
    .endrepeat
    a8
    stz BGMODE
    stz BG1SC
    lda #$10 | 1
    sta BG2SC
    lda #$20 | 2
    sta BG3SC
    lda #$30 | 3
    sta BG4SC
    lda #$44
    sta BG12NBA
    sta BG34NBA
    ; Windows: 1 = [0, 127], 2 = [64, 191].
    stz WH0
    lda #127
    sta WH1
    lda #64
    sta WH2
    lda #191
    sta WH3
    lda #$0B | ($0F << 4)   ; BG1: W1 inverted, W2; BG2: both inverted
    sta W12SEL
    lda #$0E | ($0A << 4)   ; BG3: W1, W2 inverted; BG4: both plain
    sta W34SEL
    stz WBGLOG
    lda #$0F
    sta TM
    sta TMW
    screen_on_and_wait

tiles:
    tile_data 2, {0}
    tile_data 2, {1 + ((px > 0) & (px < 7) & (py > 0) & (py < 7))}
    tile_data 2, {1 + 2 * ((px > 2) & (px < 5))}
    tile_data 2, {1 + 2 * ((px = py) | (px = 7 - py))}
    tile_data 2, {1 + 2 * ((px > 2) & (px < 5) & (py > 2) & (py < 5))}
tiles_end:

; Each layer's palette block: colour 1 grey, 2 and 3 the layer's colour.
palette:
    .word RGB(0, 0, 0), RGB(8, 8, 8), RGB(31, 0, 0), RGB(31, 0, 0)
    .res 28 * 2
    .word 0, RGB(8, 8, 8), RGB(0, 31, 0), RGB(0, 31, 0)
    .res 28 * 2
    .word 0, RGB(8, 8, 8), RGB(0, 0, 31), RGB(0, 0, 31)
    .res 28 * 2
    .word 0, RGB(8, 8, 8), RGB(31, 31, 0), RGB(31, 31, 0)
    .res 28 * 2
palette_end:

scene_cartridge "SCENE MAP SHAPES"
