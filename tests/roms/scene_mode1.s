; Mode 1: BG1 and BG2 at 4 bits per pixel, BG3 at 2 with its priority lift ($2105 bit 3). BG2 uses
; 16x16 tiles whose four 8x8 parts have different colours. BG1 draws the left 3 pixels of each
; 8-pixel column, BG3 the right 3, BG2 everything. Bands of 56 lines set priority bits: none; BG3;
; BG2; BG1 and BG3.
.include "scene_common.inc"

.segment "CODE"
reset:
    snes_init
    load_vram $2000, tiles4, tiles4_end - tiles4
    load_vram $4000, tiles2, tiles2_end - tiles2
    load_cgram 0, palette, palette_end - palette
    .repeat 4, band
        fill_vram $0000 + band * 7 * 32, 7 * 32, {$0001 | (((band_priorities >> (band * 4)) & 1) << 13)}
        fill_vram $0400 + band * 7 * 32, 7 * 32, {$0812 | (((band_priorities >> (band * 4 + 1)) & 1) << 13)}
        fill_vram $0800 + band * 7 * 32, 7 * 32, {$0401 | (((band_priorities >> (band * 4 + 2)) & 1) << 13)}
    .endrepeat
    scroll_layer 1, 0, $3FF
    scroll_layer 2, 0, $3FF
    scroll_layer 3, 0, $3FF
    a8
    lda #$29 ; mode 1, BG3 lifted, BG2 16x16
    sta BGMODE
    stz BG1SC
    lda #$04
    sta BG2SC
    lda #$08
    sta BG3SC
    lda #$22
    sta BG12NBA
    lda #$04
    sta BG34NBA
    lda #$07
    sta TM
    screen_on_and_wait

band_priorities = $000 | ($4 << 4) | ($2 << 8) | ($5 << 12)

; 4 bpp at word $2000: tile 1 is BG1's; tiles $12, $13, $22, $23 are BG2's 16x16 parts.
tiles4:
    tile_data 4, {0}
    tile_data 4, {(px < 3) * (1 + (py & 3))}
    .res ($12 - 2) * 32
    tile_data 4, {5 + ((px ^ py) & 1)}
    tile_data 4, {7 + ((px ^ py) & 1)}
    .res ($22 - $14) * 32
    tile_data 4, {9 + ((px ^ py) & 1)}
    tile_data 4, {11 + ((px ^ py) & 1)}
tiles4_end:
; 2 bpp at word $4000: BG3's tile 1.
tiles2:
    tile_data 2, {0}
    tile_data 2, {(px >= 5) * (1 + (py & 1))}
tiles2_end:

palette:
    .word RGB(3, 3, 6)
    .word RGB(31, 0, 0), RGB(26, 0, 0), RGB(21, 0, 0), RGB(16, 0, 0) ; 1-4: BG1 (palette 0)
    .word RGB(31, 31, 0), RGB(20, 20, 0)                             ; 5-6: BG3 (2 bpp palette 1)
    .res (37 - 7) * 2
    .word RGB(31, 31, 31), RGB(24, 24, 24), RGB(0, 31, 0), RGB(0, 24, 0) ; 37-44: BG2 (palette 2)
    .word RGB(0, 0, 31), RGB(0, 0, 24), RGB(31, 0, 31), RGB(24, 0, 24)
palette_end:

scene_cartridge "SCENE MODE 1"
