// Skins: on-screen buttons described by colour. A skin is a text file (header line, keywords,
// colour lines) plus a picture; the list holds the two built-in skins and up to 32 skin files from
// the folder named by "Skins Path". The hit test reads a 240 x 320 RGB565 image of the skin, which
// the shell never attaches, so in practice no tap is claimed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int SKIN_LIST_CAPACITY = 34;
constexpr int BUILT_IN_SKIN_COUNT = 2;
constexpr int SKIN_PAIR_CAPACITY = 32;
// Bitmap numbers of the built-in skins' pictures (four and six buttons).
constexpr uint32_t SKIN_FOUR_BUTTON_PICTURE = 118;
constexpr uint32_t SKIN_SIX_BUTTON_PICTURE = 115;

struct SkinRecord {
    uint32_t Picture;        // bitmap number when IsResource is 1
    std::string PicturePath; // skin files: the picture's path
    std::string Name;        // empty when the file gave none
    std::string AuthorLine;  // "Designed by: " and the author
    uint16_t Reserved;
    uint16_t PairCount;
    uint16_t Colours[SKIN_PAIR_CAPACITY]; // RGB565
    uint16_t Buttons[SKIN_PAIR_CAPACITY]; // button bits, same index as Colours
    uint8_t IsResource;
    uint8_t IsLandscape;
};

struct SkinListRecord {
    int Count;
    int CurrentSkin;
    SkinRecord Skins[SKIN_LIST_CAPACITY];
};
extern SkinListRecord SkinList;

// The first line a skin file must begin with (compared without regard to case).
extern const char* const SkinFileHeader;

// Button bits of an expression such as "a+b" or "ne": skin words joined by "+", case ignored,
// unknown words ignored.
uint32_t ParseButtonSpec(const std::string& text);
// 0xRRGGBB reduced to RGB565 by dropping each channel's low bits.
uint16_t SkinColourFrom24Bit(uint32_t rgb);

// Reads one skin file into `skin` (cleared first); false when it cannot be opened or its first line
// is not the header. `folder` is where "Bitmap=" names are found.
bool ReadSkinFile(const std::string& path, const std::string& folder, SkinRecord& skin);
// The same for the file's text in memory.
bool ReadSkinText(const char* text, size_t bytes, const std::string& folder, SkinRecord& skin);
// The most of a skin file that is read.
constexpr size_t SKIN_FILE_LIMIT_BYTES = 1u << 20;
// The built-in skins, then the "*.txt" skin files of `folder` (created when missing) in name order;
// an empty folder name gives the built-in skins only.
void LoadSkinListFrom(const std::string& folder);
// LoadSkinListFrom the "Skins Path" of the settings file.
void LoadSkinList();
// The "Skins Path" setting, or "" when it is missing or longer than the 256 bytes it may hold.
std::string SkinsPathSetting();

// The hit test's picture: 240 x 320 RGB565 pixels, bottom-up; null detaches it.
constexpr int SKIN_IMAGE_WIDTH = 240;
constexpr int SKIN_IMAGE_HEIGHT = 320;
void AttachSkinHitImage(const uint16_t* pixels);
// A tap at canvas (x, y): true when a button of the current skin claimed it (its bits are then set
// when `pressed`, cleared otherwise in PadState).
bool SkinHitTest(int x, int y, bool pressed);
