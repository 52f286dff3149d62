; The colour window. Layers as in scene_math (main: BG1 bars on the left 160 pixels over a dark blue
; backdrop; sub: BG2 ramp on the right 192 pixels, the fixed colour elsewhere), colour math adding
; the sub screen to BG1 and the backdrop ($2131 = $21). The colour window is window 1 = [64, 191].
; HDMA sets $2130 per band of 56 lines:
;   $02: no colour-window effect;
;   $42: the main screen keeps its colours only inside the window (outside: black plus the sub screen);
;   $92: the main screen is black inside the window, colour math applies only inside it;
;   $E2: the main screen is black everywhere, colour math applies only outside the window.
.include "scene_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $2000, tiles, tiles_end - tiles
    load_cgram 0, palette, palette_end - palette
    .repeat 32, row
        fill_vram $0000 + row * 32, 20, 1
        fill_vram $0400 + row * 32 + 8, 24, 2
    .endrepeat
    scroll_layer 1, 0, $3FF
    scroll_layer 2, 0, $3FF
    fixed_colour 12, 4, 16
    a8
    lda #$01
    sta BGMODE
    stz BG1SC
    lda #$04
    sta BG2SC
    lda #$22
    sta BG12NBA
    lda #$01
    sta TM
    lda #$02
    sta TS
    lda #$21
    sta CGADSUB
    lda #64
    sta WH0
    lda #191
    sta WH1
    lda #$20                ; colour window: window 1
    sta WOBJSEL
    hdma_bytes 0, CGWSEL, window_table
    lda #$01
    sta HDMAEN
    screen_on_and_wait

window_table:
    .byte 56, $02, 56, $42, 56, $92, 56, $E2, 0

tiles:
    tile_data 4, {0}
    tile_data 4, {1 + (px >> 1)}
    tile_data 4, {5 + (py >> 1)}
tiles_end:

palette:
    .word RGB(2, 2, 12)
    .word RGB(31, 0, 0), RGB(31, 10, 0), RGB(31, 20, 0), RGB(31, 31, 0)
    .word RGB(4, 8, 4), RGB(8, 14, 8), RGB(12, 20, 12), RGB(16, 26, 16)
palette_end:

scene_cartridge "SCENE COLOUR WINDOW"
