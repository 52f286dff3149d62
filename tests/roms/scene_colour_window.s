; The colour window. Layers as in scene_math (main: BG1 bars on the left 160 pixels over a dark blue
; backdrop; sub: BG2 ramp on the right 192 pixels, the fixed colour elsewhere), colour math adding
; the sub screen to BG1 and the backdrop ($2131 = $21). The colour window is window 1 = [64, 191].
; HDMA sets $2130 per band of 56 lines:
;   $02: no colour-window effect;
;   $42: the main screen keeps its colours only inside the window (outside: black plus the sub screen);
;   $92: the main screen is black inside the window, colour math applies only inside it;
;   $E2: the main screen is black everywhere, colour math applies only outside the window.
.include "math_common.inc"

.segment "CODE"
reset:
    math_scene_layers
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

math_scene_data

scene_cartridge "SCENE COLOUR WINDOW"
