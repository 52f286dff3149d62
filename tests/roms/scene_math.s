; Colour math against the sub screen. Main screen: BG1 (mode 1) shows red-to-yellow vertical bars
; on the left 160 pixels, the backdrop (dark blue) elsewhere; sub screen: BG2 shows a grey-green
; horizontal ramp on the right 192 pixels and nothing on the left 64, where the fixed colour (a
; dim violet) stands in for it. $2130 = $02 (add the sub screen); HDMA sets $2131 per band of 56
; lines: add, add-half, subtract, subtract-half, each on BG1 and the backdrop.
.include "math_common.inc"

.segment "CODE"
reset:
    math_scene_layers
    lda #$02
    sta CGWSEL
    hdma_bytes 0, CGADSUB, math_table
    lda #$01
    sta HDMAEN
    screen_on_and_wait

math_table:
    .byte 56, $21, 56, $61, 56, $A1, 56, $E1, 0

math_scene_data

scene_cartridge "SCENE MATH SUB"
