; SuperFX drawing test: 4bpp_192 (see superfx_draw.inc).
SCMR_VALUE = SCMR_4BPP|SCMR_H192
POR_VALUE = $00
SCREEN_WORDS = 12288
LAST_Y = 191
LINE_COLOUR = 9
RECT_COLOUR = $0C
.include "superfx_draw.inc"
