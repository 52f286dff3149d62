; SuperFX drawing test: 8bpp_128 (see superfx_draw.inc).
SCMR_VALUE = SCMR_8BPP|SCMR_H128
POR_VALUE = $00
SCREEN_WORDS = 16384
LAST_Y = 127
LINE_COLOUR = 9
RECT_COLOUR = $A5
.include "superfx_draw.inc"
