// Placeholder: no sprite is listed or drawn yet.
#include "core/picture/sprites.h"

#include "core/picture/renderer_context.h"

void KorBuildSpriteList()
{
    DrawContext.SpriteOrder[0] = -1;
    Render.SpriteListDirty = 0;
}

void KorDrawSprites(int, uint8_t) {}
