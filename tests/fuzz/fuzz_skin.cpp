// Feeds arbitrary bytes to the skin reader as one skin file's text, in memory, and puts the skin in
// the list after the built-in ones as the list's loader does; the first byte puts the header line in
// front so the keywords and colour lines are explored. The skin then answers taps on a picture made
// of its own colours.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "shell/key_map.h"
#include "shell/settings_store.h"
#include "shell/skin_list.h"

namespace {

void CheckSkin(const SkinRecord& skin)
{
    if (skin.PairCount > SKIN_PAIR_CAPACITY) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    std::string text;
    if (data[0] & 1) text = std::string(SkinFileHeader) + "\n";
    text.append(reinterpret_cast<const char*>(data + 1), size - 1);

    LoadSkinListFrom(""); // the built-in skins
    SkinRecord& skin = SkinList.Skins[SkinList.Count];
    if (ReadSkinText(text.data(), text.size(), "skins", skin)) {
        CheckSkin(skin);
        ++SkinList.Count;
    }
    ParseButtonSpec(text);

    if (SkinList.Count < BUILT_IN_SKIN_COUNT || SkinList.Count > SKIN_LIST_CAPACITY) __builtin_trap();
    SkinList.CurrentSkin = SkinList.Count - 1;
    const SkinRecord& chosen = SkinList.Skins[SkinList.CurrentSkin];
    CheckSkin(chosen);

    // A hit picture striped with the skin's colours (runs of 7 pixels), tapped on every row and a
    // spread of columns. Only rows below 223 are ever read; the stripes are copied in doubling runs.
    static std::vector<uint16_t> picture(SKIN_IMAGE_WIDTH * SKIN_IMAGE_HEIGHT);
    const size_t period = chosen.PairCount ? 7u * chosen.PairCount : picture.size();
    const size_t tapped = static_cast<size_t>(SKIN_IMAGE_HEIGHT - 223) * SKIN_IMAGE_WIDTH;
    uint16_t* pixels = picture.data();
    for (size_t i = 0; i < period && i < tapped; i++)
        pixels[i] = chosen.PairCount ? chosen.Colours[i / 7] : static_cast<uint16_t>(i);
    for (size_t filled = period; filled < tapped; filled *= 2)
        std::memcpy(pixels + filled, pixels, std::min(filled, tapped - filled) * sizeof *pixels);
    AttachSkinHitImage(picture.data());
    ShellSettings.Landscape = 0;
    for (int y = 200; y <= SKIN_IMAGE_HEIGHT + 2; y++) {
        for (int x = -2; x <= SKIN_IMAGE_WIDTH + 2; x += 13) {
            SkinHitTest(x, y, true);
            SkinHitTest(x, y, false);
        }
    }
    AttachSkinHitImage(nullptr);
    PadState = 0;
    return 0;
}
