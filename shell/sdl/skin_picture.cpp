/*
 * Loads the skin chooser's pictures as textures for the renderer given to SkinPicturesInit. The
 * two arrows are loaded once at init. The current skin's picture is reloaded on each
 * LoadSkinBitmap, either from embedded BMP bytes or from the skin's own file. Each holder is
 * released, its texture destroyed and its fields zeroed, before it is replaced. Shutdown releases
 * all three and clears Renderer, after which new loads give empty pictures.
 */
#include "shell/sdl/skin_picture.h"

#include <cstddef>

#include "shell/skin_list.h"

extern const unsigned char skin_four_bmp[];
extern const size_t skin_four_bmp_bytes;
extern const unsigned char skin_six_bmp[];
extern const size_t skin_six_bmp_bytes;
extern const unsigned char arrow_left_bmp[];
extern const size_t arrow_left_bmp_bytes;
extern const unsigned char arrow_right_bmp[];
extern const size_t arrow_right_bmp_bytes;

namespace {
SDL_Renderer* Renderer;
SkinPictureTexture Current;
SkinPictureTexture Arrows[2];

// Skin pictures are BMP files: SDL's reader checks their headers and sizes.
SkinPictureTexture TextureFrom(SDL_RWops* stream)
{
    SkinPictureTexture picture{};
    // A file that cannot be opened gives a null stream and so an empty picture.
    if (!stream || !Renderer) return picture;
    // The 1 makes SDL close the stream, for memory and file streams alike. A BMP that fails to
    // decode leaves the picture zeroed.
    if (SDL_Surface* surface = SDL_LoadBMP_RW(stream, 1)) {
        picture.Texture = SDL_CreateTextureFromSurface(Renderer, surface);
        if (picture.Texture) {
            picture.Width = surface->w;
            picture.Height = surface->h;
        }
        SDL_FreeSurface(surface);
    }
    return picture;
}

SkinPictureTexture TextureFromMemory(const unsigned char* bytes, size_t size)
{
    // SDL_RWFromConstMem takes an int size, hence the narrowing cast.
    return TextureFrom(SDL_RWFromConstMem(bytes, static_cast<int>(size)));
}

void Release(SkinPictureTexture& picture)
{
    if (picture.Texture) SDL_DestroyTexture(picture.Texture);
    picture = {};
}
} // namespace

void SkinPicturesInit(SDL_Renderer* renderer)
{
    Renderer = renderer;
    Arrows[0] = TextureFromMemory(arrow_left_bmp, arrow_left_bmp_bytes);
    Arrows[1] = TextureFromMemory(arrow_right_bmp, arrow_right_bmp_bytes);
}

void SkinPicturesShutdown()
{
    Release(Current);
    Release(Arrows[0]);
    Release(Arrows[1]);
    Renderer = nullptr;
}

void LoadSkinBitmap(const SkinRecord& skin)
{
    Release(Current);
    // A file skin without a picture path, or a built-in skin with an unlisted Picture value,
    // leaves Current empty after the release above.
    if (!skin.IsResource) {
        if (!skin.PicturePath.empty()) Current = TextureFrom(SDL_RWFromFile(skin.PicturePath.c_str(), "rb"));
        return;
    }
    switch (skin.Picture) {
    case SKIN_FOUR_BUTTON_PICTURE: Current = TextureFromMemory(skin_four_bmp, skin_four_bmp_bytes); break;
    case SKIN_SIX_BUTTON_PICTURE: Current = TextureFromMemory(skin_six_bmp, skin_six_bmp_bytes); break;
    default: break;
    }
}

const SkinPictureTexture& CurrentSkinPicture() { return Current; }

// Index 1 holds the right arrow, matching the load order in SkinPicturesInit.
const SkinPictureTexture& ArrowIcon(bool forward) { return Arrows[forward ? 1 : 0]; }
