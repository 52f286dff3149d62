; Mode 0: four 2-bit layers, each with its own 32-colour palette block. Layer n draws the left 2n
; pixels of every 8-pixel column (BG1 the narrowest), so each column shows which layer is in front.
; Four bands of 56 lines set different priority bits: none; BG4; BG2; BG2, BG3 and BG4.
.include "scene_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $1000, tiles, tiles_end - tiles
    load_cgram 0, palette, palette_end - palette
    .repeat 4, layer
        .repeat 4, band
            fill_vram layer * $400 + band * 7 * 32, 7 * 32, {(layer + 1) | (((band_priorities >> (band * 4 + layer)) & 1) << 13)}
        .endrepeat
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
    lda #$11
    sta BG12NBA
    sta BG34NBA
    lda #$0F
    sta TM
    screen_on_and_wait

; Priority bits per band, four bits (BG1-BG4) per band.
band_priorities = $0000 | ($8 << 4) | ($2 << 8) | ($E << 12)

tiles:
    tile_data 2, {0}
    tile_data 2, {(px < 2) * (1 + (py >> 2))}
    tile_data 2, {(px < 4) * (1 + (py >> 2))}
    tile_data 2, {(px < 6) * (1 + (py >> 2))}
    tile_data 2, {1 + (py >> 2)}
tiles_end:

palette:
    .word RGB(4, 4, 4), RGB(31, 8, 8), RGB(20, 0, 0), 0
    .res 28 * 2
    .word 0, RGB(8, 31, 8), RGB(0, 20, 0), 0
    .res 28 * 2
    .word 0, RGB(8, 8, 31), RGB(0, 0, 20), 0
    .res 28 * 2
    .word 0, RGB(31, 31, 8), RGB(20, 20, 0), 0
    .res 28 * 2
palette_end:

scene_cartridge "SCENE MODE 0"
