; Mode 7 rotated by 30 degrees and zoomed out 2x, with the plane's top-left corner at the middle of
; the picture (centre 0, 0; scroll -128, -112). Outside mode 3: everything beyond the plane shows
; tile 0 (a dark checkerboard), turned and zoomed with the plane.
.include "mode7_common.inc"

.segment "CODE"
reset:
    snes_init
    load_plane
    load_cgram 0, plane_palette, 16
    mode7_register M7A, 443
    mode7_register M7B, 256
    mode7_register M7C, -256 & $FFFF
    mode7_register M7D, 443
    mode7_register M7X, 0
    mode7_register M7Y, 0
    scroll_layer 1, -128 & $1FFF, -112 & $1FFF
    a8
    lda #$C0 ; outside: tile 0
    sta M7SEL
    lda #$07
    sta BGMODE
    lda #$01
    sta TM
    screen_on_and_wait

    plane_data

scene_cartridge "MODE7 ROTATE"
