; SuperFX drawing test: obj_4bpp (see superfx_draw.inc).
SCMR_VALUE = SCMR_4BPP|SCMR_H128
POR_VALUE = $10
SCREEN_WORDS = 16384
LAST_Y = 255
LINE_COLOUR = 9
RECT_COLOUR = $0C
.include "superfx_draw.inc"
