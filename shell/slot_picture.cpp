/*
 * Captures and reads back the picture kept beside each freeze file. WriteSlotPicture saves the
 * pause snapshot or the live game picture as a PNG at SlotPicturePath. ReadSlotPreview first takes
 * the freeze file's time from SavedAtText. Only when that file exists does it read the PNG, at
 * most 4 MiB, and decode it through DecodeSmallPng into RGBA for the menus.
 */
#include "shell/slot_picture.h"

#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "core/persist/side_files.h"
#include "shell/png_writer.h"
#include "shell/run_state.h"
#include "shell/screen_output.h"

namespace {
// This is the largest width or height accepted, so a decoded picture holds at most 512 x 512 x 4 =
// 1 MiB of RGBA.
constexpr int PICTURE_SIDE_LIMIT = 512;
}

std::string SlotPicturePath(int slot) { return BuildSiblingPath((SlotSuffix(slot) + ".png").c_str()); }

bool WriteSlotPicture(int slot)
{
    if (RunState == STATE_IDLE) return false;
    // The snapshot is used only while paused and only when one exists; otherwise the live game
    // picture is used.
    const bool paused = RunState == STATE_PAUSED && PauseSnapshot;
    const uint16_t* pixels = paused ? PauseSnapshot : GamePicture();
    const int lines = paused ? PauseSnapshotLines : GamePictureLines();
    if (!pixels || lines <= 0) return false;
    return WritePng565(SlotPicturePath(slot).c_str(), pixels, PAUSE_SNAPSHOT_WIDTH, lines,
                       PAUSE_SNAPSHOT_WIDTH);
}

std::string SavedAtText(const std::string& path)
{
    struct stat info;
    // A missing path, a directory or any other non-regular entry counts as no saved position.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
    std::tm local{};
    const std::time_t when = info.st_mtime;
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

bool DecodeSmallPng(const std::vector<uint8_t>& file, int& width, int& height, std::vector<uint8_t>& rgba)
{
    // The size check comes first because stb takes the length as an int.
    if (file.empty() || file.size() > INT_MAX) return false;
    const auto* bytes = file.data();
    const int length = static_cast<int>(file.size());
    int channels = 0;
    // The header is read first, so an oversized picture is refused before any pixels are decoded.
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) return false;
    if (width <= 0 || height <= 0 || width > PICTURE_SIDE_LIMIT || height > PICTURE_SIDE_LIMIT) return false;
    int w = 0, h = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &w, &h, &channels, 4);
    if (!pixels) return false;
    // Four channels are forced, so the copy is w * h * 4 bytes; if the decoded size differs from
    // the header's, the picture is refused.
    const bool same = w == width && h == height;
    if (same) rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return same;
}

SlotPreview ReadSlotPreview(int slot)
{
    SlotPreview preview;
    preview.SavedAt = SavedAtText(BuildSiblingPath(SlotSuffix(slot).c_str()));
    preview.Saved = !preview.SavedAt.empty();
    if (!preview.Saved) return preview;
    std::ifstream in(SlotPicturePath(slot), std::ios::binary);
    // A missing or unreadable PNG returns early but leaves Saved true, so the slot still shows its
    // time.
    if (!in) return preview;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > 4 * 1024 * 1024) return preview;
    in.seekg(0);
    std::vector<uint8_t> file(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(file.data()), size);
    if (!in || !DecodeSmallPng(file, preview.Width, preview.Height, preview.Rgba)) preview.Rgba.clear();
    return preview;
}
