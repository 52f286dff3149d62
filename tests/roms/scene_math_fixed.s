; Colour math against the fixed colour only ($2130 = $00: the sub screen is not drawn). Main
; screen: BG1 shows red-to-yellow bars on the left 160 pixels, the backdrop elsewhere; BG2 is a
; horizontal ramp that is not used, and the fixed colour (a dim violet) is combined everywhere.
; HDMA sets $2131 per band of 56 lines: add, add-half, subtract, subtract-half (the half forms
; halve BG1 but not the backdrop against the fixed colour).
.include "math_common.inc"

.segment "CODE"
reset:
    math_scene_layers
    stz CGWSEL
    hdma_bytes 0, CGADSUB, math_table
    lda #$01
    sta HDMAEN
    screen_on_and_wait

math_table:
    .byte 56, $21, 56, $61, 56, $A1, 56, $E1, 0

math_scene_data

scene_cartridge "SCENE MATH FIXED"
