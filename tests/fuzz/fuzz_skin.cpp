// Feeds arbitrary bytes to the skin reader as one skin file, alone and through the skin list of
// its folder; the first byte puts the header line in front so the keywords and colour lines are
// explored. The skin then answers taps on a picture made of its own colours.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "shell/key_map.h"
#include "shell/settings_store.h"
#include "shell/skin_list.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

std::string Folder;

bool StartOnce()
{
    static bool started = false;
    if (started) return true;
    Folder = MakeScratchFolder("skin");
    if (Folder.empty()) return false;
    started = true;
    return started;
}

void CheckSkin(const SkinRecord& skin)
{
    if (skin.PairCount > SKIN_PAIR_CAPACITY) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || !StartOnce()) return 0;
    std::string text;
    if (data[0] & 1) text = std::string(SkinFileHeader) + "\n";
    text.append(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string path = Folder + "/skin.txt";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    } else {
        return 0;
    }

    static SkinRecord skin;
    if (ReadSkinFile(path, Folder, skin)) CheckSkin(skin);
    ParseButtonSpec(text);

    LoadSkinListFrom(Folder);
    if (SkinList.Count < BUILT_IN_SKIN_COUNT || SkinList.Count > SKIN_LIST_CAPACITY) __builtin_trap();
    SkinList.CurrentSkin = SkinList.Count - 1;
    const SkinRecord& chosen = SkinList.Skins[SkinList.CurrentSkin];
    CheckSkin(chosen);

    // A hit picture striped with the skin's colours, tapped on every row and a spread of columns.
    static std::vector<uint16_t> picture(SKIN_IMAGE_WIDTH * SKIN_IMAGE_HEIGHT);
    for (size_t i = 0; i < picture.size(); i++) {
        picture[i] = chosen.PairCount ? chosen.Colours[(i / 7) % chosen.PairCount] : static_cast<uint16_t>(i);
    }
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
