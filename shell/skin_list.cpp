/*
 * Builds the list of controller skins and answers taps on the skin picture. Two built-in skins
 * always fill the first places, and the ".txt" files found in the folder named by "Skins Path"
 * follow in path order, up to the list's capacity. A skin file is read as text: a header line,
 * then named lines and colour lines, each colour paired with a set of pad bits. A tap reads the
 * pixel of the attached hit image at that point, and the first pair of that colour in the current
 * skin sets or clears its bits in PadState.
 */
#include "shell/skin_list.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "shell/game_files.h"
#include "shell/key_map.h"
#include "shell/settings_file.h"
#include "shell/settings_store.h"

SkinListRecord SkinList;
// The first line of a skin file must begin with this, compared without regard to case.
const char* const SkinFileHeader = "Wrenplayer.Skin.1";

namespace {
namespace fs = std::filesystem;

// Lines are read in pieces of at most this many characters, as the handheld's line reader did: a
// longer line goes on as the next piece.
constexpr int LINE_CHARACTERS = 255;
// "Skins Path" fits in 256 bytes or is not read at all.
constexpr size_t SKINS_PATH_BYTES = 256;

struct SkinWord {
    const char* Word;
    uint32_t Bits;
};
// Each piece of a button expression is matched whole and without regard to case; the diagonal
// words set two bits, so "ne+a" gives PAD_UP, PAD_RIGHT and PAD_A.
constexpr SkinWord SkinWords[] = {
    {"b", PAD_B},
    {"y", PAD_Y},
    {"select", PAD_SELECT},
    {"start", PAD_START},
    {"n", PAD_UP},
    {"s", PAD_DOWN},
    {"w", PAD_LEFT},
    {"e", PAD_RIGHT},
    {"a", PAD_A},
    {"x", PAD_X},
    {"l", PAD_L},
    {"r", PAD_R},
    {"ne", PAD_UP | PAD_RIGHT},
    {"se", PAD_DOWN | PAD_RIGHT},
    {"sw", PAD_DOWN | PAD_LEFT},
    {"nw", PAD_UP | PAD_LEFT},
};

const char* const BuiltInAuthorLine = "Designed by: the Wrenplayer team";

struct BuiltInPair {
    uint16_t Colour;
    uint32_t Bits;
};
// Exact RGB565 colours tested against hit-image pixels; the six-button table has no Start or
// Select pair.
constexpr BuiltInPair FourButtonPairs[] = {
    {0x001F, PAD_UP}, {0xF800, PAD_DOWN}, {0xFFE0, PAD_LEFT},  {0x07E0, PAD_RIGHT},
    {0xFCC0, PAD_B},  {0x59A0, PAD_A},    {0xF81F, PAD_Y},     {0x07FF, PAD_X},
    {0x9B0C, PAD_R},  {0x9800, PAD_L},    {0x42C2, PAD_START}, {0x9DE4, PAD_SELECT},
};
constexpr BuiltInPair SixButtonPairs[] = {
    {0x001F, PAD_UP}, {0xF800, PAD_DOWN}, {0xFFE0, PAD_LEFT}, {0x07E0, PAD_RIGHT}, {0x07FF, PAD_B},
    {0x05D7, PAD_A},  {0xFA1F, PAD_Y},    {0xE01C, PAD_X},    {0x02AB, PAD_R},     {0x500B, PAD_L},
};

// Not owned; null until AttachSkinHitImage, and while null no tap hits.
const uint16_t* HitImage;

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (text.size() < length) return false;
    // Each character goes through unsigned char before tolower, so bytes above 127 compare without
    // undefined behaviour.
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

bool EqualsNoCase(const std::string& text, const char* word)
{
    return text.size() == std::strlen(word) && StartsWithNoCase(text, word);
}

template <size_t N>
void FillBuiltIn(SkinRecord& skin, const char* name, uint32_t picture, const BuiltInPair (&pairs)[N])
{
    // Clearing first starts PairCount at 0; N must not exceed the record's colour and button
    // arrays.
    skin = SkinRecord{};
    skin.Picture = picture;
    skin.Name = name;
    skin.AuthorLine = BuiltInAuthorLine;
    skin.IsResource = 1;
    for (const BuiltInPair& pair : pairs) {
        skin.Colours[skin.PairCount] = pair.Colour;
        skin.Buttons[skin.PairCount] = static_cast<uint16_t>(pair.Bits);
        ++skin.PairCount;
    }
}

// The skin file's text, taken a piece at a time.
struct SkinText {
    const char* Text;
    size_t Size;
    // The read position; it only moves forward, so the text is read once.
    size_t At = 0;

    // One piece of a line without its line end ("\n", and the "\r" of a file written elsewhere): up
    // to LINE_CHARACTERS characters, a longer line giving several pieces. A piece ends at a NUL
    // byte; the rest of that piece is dropped.
    bool ReadPiece(std::string& piece)
    {
        if (At >= Size) return false;
        const size_t start = At;
        // Stops after a newline or after LINE_CHARACTERS characters. A 300-character line gives a
        // 255-character piece and then a 45-character one; a line of exactly 255 characters leaves
        // its newline as an empty next piece.
        while (At < Size && At - start < static_cast<size_t>(LINE_CHARACTERS))
            if (Text[At++] == '\n') break;
        piece.assign(Text + start, At - start);
        // Cuts the piece at its first NUL byte.
        piece.resize(std::strlen(piece.c_str()));
        if (!piece.empty() && piece.back() == '\n') piece.pop_back();
        if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        return true;
    }
};

// "0xRRGGBB?expression": the six characters after "0x" as hexadecimal (non-digits skipped), one
// separator character, then the expression.
void AddColourLine(SkinRecord& skin, const std::string& line)
{
    if (skin.PairCount >= SKIN_PAIR_CAPACITY) return; // further buttons are ignored
    uint32_t rgb = 0;
    // Reads positions 2 to 7 only, skipping non-hex characters: "0xFF0000?a" gives 0xFF0000, but
    // "0x12 34 56" gives 0x1234.
    for (size_t i = 2; i < 8 && i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (!std::isxdigit(c)) continue;
        rgb = rgb << 4 | static_cast<uint32_t>(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    skin.Colours[skin.PairCount] = SkinColourFrom24Bit(rgb);
    skin.Buttons[skin.PairCount] =
        static_cast<uint16_t>(ParseButtonSpec(line.size() > 9 ? line.substr(9) : ""));
    ++skin.PairCount;
}

bool IsSkinFileName(const fs::path& path)
{
    const std::string name = path.filename().string();
    // The name must be longer than the extension, so a file named just ".txt" is not a skin;
    // ".TXT" is accepted.
    return name.size() > 4 && EqualsNoCase(name.substr(name.size() - 4), ".txt");
}
} // namespace

uint32_t ParseButtonSpec(const std::string& text)
{
    uint32_t bits = 0;
    size_t start = 0;
    // Uses <= so text ending in "+", or empty text, yields a final empty piece, which matches no
    // word. Unknown words add nothing, so "A+start" gives PAD_A and PAD_START.
    while (start <= text.size()) {
        size_t end = text.find('+', start);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start, end - start);
        for (const SkinWord& word : SkinWords) {
            if (EqualsNoCase(piece, word.Word)) bits |= word.Bits;
        }
        start = end + 1;
    }
    return bits;
}

uint16_t SkinColourFrom24Bit(uint32_t rgb)
{
    // Keeps the top 5 red, 6 green and 5 blue bits: 0xFF0000 gives 0xF800, and 0x00FF00 gives
    // 0x07E0.
    return static_cast<uint16_t>(((rgb >> 19) << 11) | (((rgb >> 10) << 5) & 0x07E0) | ((rgb >> 3) & 0x001F));
}

bool ReadSkinFile(const std::string& path, const std::string& folder, SkinRecord& skin)
{
    skin = SkinRecord{};
    std::vector<uint8_t> file;
    // The record is cleared first, so a file that cannot be read leaves an empty record.
    if (!ReadFileBytes(path, SKIN_FILE_LIMIT_BYTES, file)) return false;
    return ReadSkinText(reinterpret_cast<const char*>(file.data()), file.size(), folder, skin);
}

bool ReadSkinText(const char* text, size_t bytes, const std::string& folder, SkinRecord& skin)
{
    skin = SkinRecord{};
    SkinText in{text, bytes};
    std::string line;
    // Any text after a matching header succeeds, even with no colour lines; later Name, Author or
    // Bitmap lines replace earlier ones.
    if (!in.ReadPiece(line) || !StartsWithNoCase(line, SkinFileHeader)) return false;
    while (in.ReadPiece(line)) {
        if (StartsWithNoCase(line, "//")) continue;
        if (StartsWithNoCase(line, "Bitmap=")) {
            skin.PicturePath = folder + "/" + line.substr(7);
        } else if (StartsWithNoCase(line, "Name=")) {
            skin.Name = line.substr(5);
        } else if (StartsWithNoCase(line, "Author=")) {
            skin.AuthorLine = "Designed by: " + line.substr(7);
        } else if (StartsWithNoCase(line, "Landscape=")) {
            // Only a '1' right after "=" sets landscape; the flag is never cleared once set.
            if (line.size() > 10 && line[10] == '1') skin.IsLandscape = 1;
        } else if (StartsWithNoCase(line, "0x")) {
            AddColourLine(skin, line);
        }
    }
    return true;
}

void LoadSkinListFrom(const std::string& folder)
{
    // Resets the current choice to the first built-in, so a load always leaves a valid index.
    SkinList.Count = BUILT_IN_SKIN_COUNT;
    SkinList.CurrentSkin = 0;
    for (SkinRecord& skin : SkinList.Skins)
        skin = SkinRecord{};
    FillBuiltIn(SkinList.Skins[0], "Four Button [default]", SKIN_FOUR_BUTTON_PICTURE, FourButtonPairs);
    FillBuiltIn(SkinList.Skins[1], "Six Button [default]", SKIN_SIX_BUTTON_PICTURE, SixButtonPairs);
    if (folder.empty()) return;

    std::error_code error;
    // The folder is created when missing; a failure here or during listing is held in error and
    // just ends the scan.
    fs::create_directories(folder, error);
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && IsSkinFileName(it->path())) files.push_back(it->path());
    }
    // Sorting gives the same order on every run, whatever order the directory lists its files in.
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        if (SkinList.Count >= SKIN_LIST_CAPACITY) break; // skin files past the 32nd are ignored
        if (ReadSkinFile(path.string(), folder, SkinList.Skins[SkinList.Count])) ++SkinList.Count;
    }
    // A file that was not a skin may have left its partial record in the first free place.
    if (SkinList.Count < SKIN_LIST_CAPACITY) SkinList.Skins[SkinList.Count] = SkinRecord{};
}

std::string SkinsPathSetting()
{
    // Finds the settings path the same way Path() does in settings_store.cpp, and rereads the file
    // on every call.
    if (SettingsPath.empty()) SettingsPath = SettingsFilePath();
    const std::optional<std::string> path = ReadSettingsFile(SettingsPath).Find("Skins Path");
    // A path of SKINS_PATH_BYTES or longer is treated as absent, which leaves only the built-in
    // skins.
    if (!path || path->size() >= SKINS_PATH_BYTES) return "";
    return *path;
}

void LoadSkinList() { LoadSkinListFrom(SkinsPathSetting()); }

void AttachSkinHitImage(const uint16_t* pixels) { HitImage = pixels; }

bool SkinHitTest(int x, int y, bool pressed)
{
    // No button is hit while landscape play is on.
    if (ShellSettings.Landscape) return false;
    if (!HitImage || y <= 223) return false;
    // Taps outside the image's 240 x 320 pixels find no button.
    if (x < 0 || x >= SKIN_IMAGE_WIDTH || y > SKIN_IMAGE_HEIGHT) return false;
    // The image rows run bottom-up: y equal to SKIN_IMAGE_HEIGHT reads row 0, and the highest
    // tested y reads the top rows.
    const uint16_t pixel = HitImage[(SKIN_IMAGE_HEIGHT - y) * SKIN_IMAGE_WIDTH + x];
    const SkinRecord& skin = SkinList.Skins[SkinList.CurrentSkin];
    // The first pair with that colour wins; a press adds its bits and a release removes them, and
    // a match counts as a hit even when its bits are zero.
    for (int i = 0; i < skin.PairCount && i < SKIN_PAIR_CAPACITY; ++i) {
        if (skin.Colours[i] != pixel) continue;
        if (pressed)
            PadState |= skin.Buttons[i];
        else
            PadState &= ~static_cast<uint32_t>(skin.Buttons[i]);
        return true;
    }
    return false;
}
