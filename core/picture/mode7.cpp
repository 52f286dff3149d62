// Placeholder: Mode 7 draws nothing yet.
#include "core/picture/mode7.h"

void KorDrawMode7(uint16_t*, int) {}
void KorDrawMode7Add(uint16_t*, int) {}
void KorDrawMode7AddHalf(uint16_t*, int) {}
void KorDrawMode7Sub(uint16_t*, int) {}
void KorDrawMode7SubHalf(uint16_t*, int) {}
