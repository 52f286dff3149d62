; SuperFX drawing test: 2bpp_128 (see superfx_draw.inc).
SCMR_VALUE = SCMR_2BPP|SCMR_H128
POR_VALUE = $00
SCREEN_WORDS = 4096
LAST_Y = 127
LINE_COLOUR = 1
RECT_COLOUR = 2
.include "superfx_draw.inc"
