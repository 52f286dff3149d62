// The skin chooser's pictures as SDL textures: the current skin's picture (a built-in bitmap or the
// skin file's BMP) and the two arrow icons. A picture that is missing or does not decode leaves the
// preview empty.
#pragma once
#include <SDL.h>

struct SkinRecord;

struct SkinPictureTexture {
    SDL_Texture* Texture; // null when there is no picture
    int Width, Height;
};

void SkinPicturesInit(SDL_Renderer* renderer);
void SkinPicturesShutdown();
// Replaces the held picture with `skin`'s.
void LoadSkinBitmap(const SkinRecord& skin);
const SkinPictureTexture& CurrentSkinPicture();
// The backward (icon 119) and forward (icon 120) arrows.
const SkinPictureTexture& ArrowIcon(bool forward);
