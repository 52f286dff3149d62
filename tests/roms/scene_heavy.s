; The heaviest picture: mode 0 with all four backgrounds on the main screen (BG3 and BG4 also on the
; sub screen), window 1 on BG1 (inverted), window 2 on BG2, both windows on BG3 by XOR, colour math
; (add, half) on BG1, BG2 and the backdrop inside the colour window (window 2). Every layer's tiles
; have transparent holes so all four show; the NMI moves BG1 and BG2 one pixel per frame.
.include "scene_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $4000, tiles, tiles_end - tiles
    load_cgram 0, palette, palette_end - palette
    .repeat 4, layer
        fill_vram layer * $400, 32 * 32, {1 + layer}
        scroll_layer layer + 1, 0, $3FF
    .endrepeat
    a8
    stz $10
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
    lda #30
    sta WH0
    lda #200
    sta WH1
    lda #90
    sta WH2
    lda #240
    sta WH3
    lda #$03 | ($08 << 4)   ; BG1: window 1 inverted; BG2: window 2
    sta W12SEL
    lda #$0A                ; BG3: both windows
    sta W34SEL
    lda #$80                ; colour window: window 2
    sta WOBJSEL
    lda #$02 << 4           ; BG3: XOR
    sta WBGLOG
    lda #$0F
    sta TM
    lda #$0C
    sta TS
    lda #$07
    sta TMW
    lda #$12                ; colour math inside the colour window, against the sub screen
    sta CGWSEL
    lda #$63                ; add, half: BG1, BG2, backdrop
    sta CGADSUB
    fixed_colour 4, 0, 8
    screen_on_and_wait

heavy_nmi:
    php
    sep #$20
    .a8
    pha
    inc $10
    lda $10
    sta BG1HOFS
    stz BG1HOFS
    sta BG2VOFS
    stz BG2VOFS
    pla
    plp
    rti

tiles:
    tile_data 2, {0}
    tile_data 2, {(((px + py) & 3) <> 0) * (1 + (py & 1))}
    tile_data 2, {((px & 2) = 0) * (1 + (px & 1))}
    tile_data 2, {((py & 3) <> 3) * (1 + ((px >> 2) & 1))}
    tile_data 2, {1 + ((px ^ py) & 1) + (px = 7)}
tiles_end:

palette:
    .word RGB(2, 2, 6), RGB(31, 6, 6), RGB(20, 4, 4), 0
    .res 28 * 2
    .word 0, RGB(6, 31, 6), RGB(4, 20, 4), 0
    .res 28 * 2
    .word 0, RGB(6, 6, 31), RGB(4, 4, 20), 0
    .res 28 * 2
    .word 0, RGB(28, 28, 8), RGB(18, 18, 4), RGB(31, 31, 31)
    .res 28 * 2
palette_end:

scene_cartridge "SCENE HEAVY", heavy_nmi
