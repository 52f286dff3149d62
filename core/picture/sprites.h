// Sprites: the list of sprites that can be seen this frame in priority order, and their drawing.
#pragma once
#include <cstdint>

// Rebuilds DrawContext.SpriteOrder/SpriteHeight/SpriteTop from the decoded OAM; clears SpriteListDirty.
void KorBuildSpriteList();
// Draws the listed sprites for FirstLine..LastLine into the pass's target, clipped by the active
// spans of the sprite area. onMain: main screen with colour math possible; depthBase: D.
void KorDrawSprites(int onMain, uint8_t depthBase);
