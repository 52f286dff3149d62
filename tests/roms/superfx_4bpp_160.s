; SuperFX drawing test: 4bpp_160 (see superfx_draw.inc).
SCMR_VALUE = SCMR_4BPP|SCMR_H160
POR_VALUE = $00
SCREEN_WORDS = 10240
LAST_Y = 159
LINE_COLOUR = 9
RECT_COLOUR = $0C
.include "superfx_draw.inc"
