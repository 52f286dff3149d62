// Skins: the button expressions, the colour reduction, the built-in skins, skin files read from a
// folder (header, keywords, colour lines, limits, garbage) and the hit test over an attached image.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "shell/key_map.h"
#include "shell/run_state.h"
#include "shell/settings_store.h"
#include "shell/skin_list.h"
#include "shell_fixture.h"

namespace {
// Pieces between '+' are matched without regard to case. Empty pieces and unknown words such as
// "up" or "zz" add nothing, and a piece with a space is not a word, so " a" gives 0. The diagonals
// ne, se, sw and nw give combined bits of their own.
TEST(SkinButtonSpec, WordsJoinedByPlusIgnoringCaseAndUnknownWords)
{
    const struct {
        const char* Text;
        uint32_t Bits;
    } cases[] = {
        {"a+b", PAD_A | PAD_B},
        {"ne+x", 0x0900 | PAD_X},
        {"ne", 0x0900},
        {"se", 0x0500},
        {"sw", 0x0600},
        {"nw", 0x0A00},
        {"START+Select", PAD_START | PAD_SELECT},
        {"n+s+w+e", PAD_UP | PAD_DOWN | PAD_LEFT | PAD_RIGHT},
        {"l+r+y", PAD_L | PAD_R | PAD_Y},
        {"up", 0}, // not a skin word
        {"", 0},
        {"+", 0},
        {"a++b", PAD_A | PAD_B},
        {"a+zz+b", PAD_A | PAD_B},
        {" a", 0}, // words are whole pieces
        {"a ", 0},
    };
    // The text is quoted in the failure message, so an empty or spaced spec is visible.
    for (const auto& c : cases)
        EXPECT_EQ(ParseButtonSpec(c.Text), c.Bits) << '"' << c.Text << '"';
}

// Each 8-bit channel keeps its top bits in a 5-6-5 colour. For 0x808080, red 0x80>>3=16 sits at
// bit 11 (0x8000), green 0x80>>2=32 at bit 5 (0x0400) and blue 16 at bit 0 (0x0010), giving
// 0x8410. For 0x070307 nothing lies above the dropped bits, so the result is 0.
TEST(SkinColours, TwentyFourBitColoursLoseTheirLowBits)
{
    const struct {
        uint32_t Rgb;
        uint16_t Colour;
    } cases[] = {{0x00FF00, 0x07E0}, {0xFFFFFF, 0xFFFF}, {0xF80000, 0xF800}, {0x0000F8, 0x001F},
                 {0x070307, 0x0000}, {0x808080, 0x8410}, {0x000000, 0x0000}};
    for (const auto& c : cases)
        EXPECT_EQ(SkinColourFrom24Bit(c.Rgb), c.Colour) << std::hex << c.Rgb;
}

// Each test gets fresh shell globals and an empty skins folder inside its own TempFolder, which is
// removed when the fixture is destroyed.
class SkinFolderTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        InstallRecorders();
        skins = folder.File("skins");
        std::filesystem::create_directories(skins);
    }
    void TearDown() override
    {
        // Back to the built-in skins. The image is detached because it points into a vector the
        // test body has already freed. SettingsPath is cleared so later tests do not read this
        // test's settings file.
        LoadSkinListFrom("");
        AttachSkinHitImage(nullptr);
        SettingsPath.clear();
    }
    void Skin(const std::string& name, const std::string& text) { WriteText(skins + "/" + name, text); }
    // Reads the slot directly, so it can also look at slots past Count.
    const SkinRecord& Loaded(int index) { return SkinList.Skins[index]; }

    TempFolder folder;
    std::string skins;
};

// With an empty path only the two built-in skins load, the four-button one first and selected; a
// few colour and button pairs of each are checked by index.
TEST_F(SkinFolderTest, BuiltInSkinsAloneWithoutAFolder)
{
    LoadSkinListFrom("");
    ASSERT_EQ(SkinList.Count, 2);
    EXPECT_EQ(SkinList.CurrentSkin, 0);
    const SkinRecord& four = Loaded(0);
    const SkinRecord& six = Loaded(1);
    EXPECT_EQ(four.Name, "Four Button [default]");
    EXPECT_EQ(six.Name, "Six Button [default]");
    EXPECT_EQ(four.Picture, 118u);
    EXPECT_EQ(six.Picture, 115u);
    EXPECT_EQ(four.IsResource, 1);
    EXPECT_EQ(four.IsLandscape, 0);
    EXPECT_EQ(four.AuthorLine.rfind("Designed by: ", 0), 0u);
    ASSERT_EQ(four.PairCount, 12);
    ASSERT_EQ(six.PairCount, 10);
    EXPECT_EQ(four.Colours[4], 0xFCC0);
    EXPECT_EQ(four.Buttons[4], PAD_B);
    EXPECT_EQ(four.Colours[11], 0x9DE4);
    EXPECT_EQ(four.Buttons[11], PAD_SELECT);
    EXPECT_EQ(six.Colours[5], 0x05D7);
    EXPECT_EQ(six.Buttons[5], PAD_A);
    EXPECT_EQ(six.Colours[9], 0x500B);
    EXPECT_EQ(six.Buttons[9], PAD_L);
}

// A file is a skin only if its name ends in .txt, in any case, and its first line starts with the
// header, in any case. Text after the header on that line is allowed. Another version number, an
// empty file, a missing version, an empty first line, another ending or a folder all reject it.
TEST_F(SkinFolderTest, HeaderDecidesWhichFilesAreSkins)
{
    const struct {
        const char* File;
        const char* Text;
        bool Accepted;
    } cases[] = {
        {"a.txt", "Wrenplayer.Skin.1\nName=plain\n", true},
        {"b.txt", "WRENPLAYER.SKIN.1 and more text\nName=capitals\n", true},
        {"c.txt", "Wrenplayer.Skin.2\nName=two\n", false},
        {"d.txt", "", false},
        {"e.txt", "Wrenplayer.Skin\n", false},
        {"f.txt", "\nWrenplayer.Skin.1\n", false},
        {"g.TXT", "Wrenplayer.Skin.1\nName=upper ending\n", true},
        {"h.bmp", "Wrenplayer.Skin.1\nName=not a text file\n", false},
        {"i.txt.bak", "Wrenplayer.Skin.1\n", false},
    };
    for (const auto& c : cases)
        Skin(c.File, c.Text);
    std::filesystem::create_directories(skins + "/folder.txt"); // a folder is not a skin
    LoadSkinListFrom(skins);
    std::vector<std::string> names;
    // Slots 0 and 1 hold the built-in skins, so file skins start at 2 and come in file-name order:
    // a, b, g.
    for (int i = 2; i < SkinList.Count; ++i)
        names.push_back(Loaded(i).Name);
    EXPECT_EQ(names, (std::vector<std::string>{"plain", "capitals", "upper ending"}));
    // Count is 5 here, so this reads the slot just past the last accepted skin.
    EXPECT_EQ(Loaded(SkinList.Count).Name, "") << "a rejected file leaves nothing behind";
}

// Keywords are matched without regard to case, and lines starting with "//" are skipped. A colour
// line needs 0x or 0X and hex digits, then a space or '-' and a button spec. Without a spec the
// buttons are 0, with no valid digits the colour is 0, and a line that is neither keyword nor
// colour adds no pair. Author gains the "Designed by: " prefix and bitmap is joined to the skin
// folder.
TEST_F(SkinFolderTest, KeywordsAndColourLines)
{
    Skin("pad.txt", "wrenplayer.skin.1\n"
                    "// Name=commented out\n"
                    "NAME=Big Pad\n"
                    "Author=Jo Example\n"
                    "bitmap=pad.bmp\n"
                    "Landscape=1\n"
                    "0x00ff00 a+b\n"
                    "0X00FF00-start+select\n"
                    "0xF80000 ne+x\n"
                    "0x0000f8\n"
                    "0x12\n"
                    "0x\n"
                    "0xzzzzzz b\n"
                    "something else\n");
    LoadSkinListFrom(skins);
    ASSERT_EQ(SkinList.Count, 3);
    const SkinRecord& skin = Loaded(2);
    EXPECT_EQ(skin.Name, "Big Pad");
    EXPECT_EQ(skin.AuthorLine, "Designed by: Jo Example");
    EXPECT_EQ(skin.PicturePath, skins + "/pad.bmp");
    EXPECT_EQ(skin.IsResource, 0);
    EXPECT_EQ(skin.IsLandscape, 1);
    // One expected pair per colour line, in file order: seven, since "something else" makes none.
    const struct {
        uint16_t Colour, Buttons;
    } pairs[] = {{0x07E0, PAD_A | PAD_B},
                 {0x07E0, PAD_START | PAD_SELECT},
                 {0xF800, 0x0900 | PAD_X},
                 {0x001F, 0},
                 {SkinColourFrom24Bit(0x12), 0},
                 {0, 0},
                 {0, PAD_B}};
    ASSERT_EQ(skin.PairCount, std::size(pairs));
    for (size_t i = 0; i < std::size(pairs); ++i) {
        EXPECT_EQ(skin.Colours[i], pairs[i].Colour) << i;
        EXPECT_EQ(skin.Buttons[i], pairs[i].Buttons) << i;
    }
}

// Landscape is 1 only when the value's first character is '1', so "12" counts and " 1" does not.
// Every file here ends its lines with \r\n, and the \r is not part of a value.
TEST_F(SkinFolderTest, LandscapeLooksOnlyAtTheFirstCharacterAndLineEndsAreNotPartOfValues)
{
    const struct {
        const char* Line;
        int Landscape;
    } cases[] = {
        {"Landscape=1", 1}, {"Landscape=0", 0}, {"Landscape=12", 1}, {"Landscape=", 0}, {"Landscape= 1", 0}};
    int n = 0;
    for (const auto& c : cases) {
        std::string text = "Wrenplayer.Skin.1\r\n";
        text.append(c.Line).append("\r\n");
        Skin(std::to_string(n++).append(".txt"), text);
    }
    // The last line has no line end: its last character stays.
    Skin("z.txt", "Wrenplayer.Skin.1\r\nName=Windows lines\r\n0x00ff00 a+b\r\nAuthor=Last");
    LoadSkinListFrom(skins);
    // Two built-ins, one file per case, and the Windows-lines file.
    ASSERT_EQ(SkinList.Count, 2 + static_cast<int>(std::size(cases)) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Loaded(2 + static_cast<int>(i)).IsLandscape, cases[i].Landscape) << cases[i].Line;
    // z.txt sorts after the numbered files, so it fills the final slot.
    const SkinRecord& windows = Loaded(SkinList.Count - 1);
    EXPECT_EQ(windows.Name, "Windows lines");
    EXPECT_EQ(windows.AuthorLine, "Designed by: Last");
    EXPECT_EQ(windows.Buttons[0], PAD_A | PAD_B);
}

// Forty files of forty colour lines each. The list holds no more than SKIN_LIST_CAPACITY skins,
// built-ins included, and a skin no more than SKIN_PAIR_CAPACITY pairs. The first 32 lines of each
// file give A and the rest give B, so a last kept pair of A shows that the later lines were
// dropped rather than written over earlier ones.
TEST_F(SkinFolderTest, AtMostThirtyTwoFilesAndThirtyTwoPairs)
{
    for (int i = 0; i < 40; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "skin%02d.txt", i);
        std::string text = "Wrenplayer.Skin.1\nName=" + std::string(name) + "\n";
        for (int pair = 0; pair < 40; ++pair)
            text += "0x0000f8 " + std::string(pair < 32 ? "a" : "b") + "\n";
        Skin(name, text);
    }
    LoadSkinListFrom(skins);
    ASSERT_EQ(SkinList.Count, SKIN_LIST_CAPACITY);
    // Files load in name order, so skin00 comes right after the two built-ins.
    EXPECT_EQ(Loaded(2).Name, "skin00.txt");
    EXPECT_EQ(Loaded(SKIN_LIST_CAPACITY - 1).Name, "skin31.txt");
    for (int i = 2; i < SkinList.Count; ++i) {
        EXPECT_EQ(Loaded(i).PairCount, SKIN_PAIR_CAPACITY);
        EXPECT_EQ(Loaded(i).Buttons[SKIN_PAIR_CAPACITY - 1], PAD_A) << "the lines past the 32nd are ignored";
    }
}

// A piece is at most 255 characters, and "Name=" plus 250 n's fills it exactly. The colour text
// that follows on the same line is therefore read as a line of its own and adds one pair.
TEST_F(SkinFolderTest, LongLinesGoOnAsTheNextPiece)
{
    // A Name line of 300 characters: the first 255 are the name, the rest is a line of its own,
    // here a colour line.
    const std::string name(250, 'n');
    Skin("long.txt", "Wrenplayer.Skin.1\nName=" + name + "0x00ff00 a\n");
    LoadSkinListFrom(skins);
    ASSERT_EQ(SkinList.Count, 3);
    EXPECT_EQ(Loaded(2).Name, name);
    ASSERT_EQ(Loaded(2).PairCount, 1);
    EXPECT_EQ(Loaded(2).Buttons[0], PAD_A);
}

// A missing skins folder is created and the list still holds the built-ins; a path that cannot be
// created also leaves just the two.
TEST_F(SkinFolderTest, AMissingFolderIsCreatedAndGivesTheBuiltInSkins)
{
    const std::string missing = folder.File("new/skins");
    LoadSkinListFrom(missing);
    EXPECT_EQ(SkinList.Count, 2);
    EXPECT_TRUE(std::filesystem::is_directory(missing));
    LoadSkinListFrom(folder.File("settings.ini/skins")); // cannot be created: still no crash
    EXPECT_EQ(SkinList.Count, 2);
}

TEST_F(SkinFolderTest, GarbageFilesNeverCrash)
{
    // A fixed seed makes the files the same on every run. Odd-numbered files start with the
    // header, so the parser gets past it and into keyword and colour lines.
    std::mt19937 random(1234);
    for (int i = 0; i < 30; ++i) {
        std::string text = i % 2 ? "Wrenplayer.Skin.1\n" : "";
        const int length = static_cast<int>(random() % 3000);
        for (int j = 0; j < length; ++j) {
            // Mostly the characters the parser looks for.
            const char pick[] = "0xX+=\n\r/aAbBnNeEsSwWlLrR9fF\0\xff";
            // Three times in four the character comes from pick, whose index range leaves out the
            // final terminator but keeps the embedded zero byte; otherwise it is any byte.
            text += random() % 4 ? pick[random() % (sizeof pick - 1)] : static_cast<char>(random());
        }
        Skin(std::to_string(i).append("g.txt"), text);
    }
    LoadSkinListFrom(skins);
    // Whatever the content, the list and each skin stay within their capacities.
    EXPECT_GE(SkinList.Count, 2);
    EXPECT_LE(SkinList.Count, SKIN_LIST_CAPACITY);
    for (int i = 0; i < SkinList.Count; ++i)
        EXPECT_LE(Loaded(i).PairCount, SKIN_PAIR_CAPACITY);
}

// LoadSkinList takes the folder from the "Skins Path" setting in the file at SettingsPath. Without
// that setting only the built-ins load, and a value longer than the setting allows reads as empty.
TEST_F(SkinFolderTest, TheFolderComesFromSkinsPath)
{
    SettingsPath = folder.File("settings.ini");
    Skin("one.txt", "Wrenplayer.Skin.1\nName=from the setting\n");
    WriteText(SettingsPath, "Skins Path=" + skins + "\n");
    LoadSkinList();
    ASSERT_EQ(SkinList.Count, 3);
    EXPECT_EQ(Loaded(2).Name, "from the setting");

    // WriteText replaces the whole file, so the Skins Path line is gone.
    WriteText(SettingsPath, "Transparency=1\n");
    LoadSkinList();
    EXPECT_EQ(SkinList.Count, 2) << "no setting: the built-in skins only";

    WriteText(SettingsPath, "Skins Path=" + skins + "/" + std::string(300, 'x') + "\n");
    EXPECT_EQ(SkinsPathSetting(), "") << "longer than the value may be";
}

// A 240 x 320 image, bottom-up, blank but for one pixel of the given colour at canvas (x, y).
std::vector<uint16_t> ImageWith(int x, int y, uint16_t colour)
{
    // Every other pixel is 0x1234, which skin 0 pairs with no button, as the unclaimed taps below
    // show.
    std::vector<uint16_t> image(SKIN_IMAGE_WIDTH * SKIN_IMAGE_HEIGHT, 0x1234);
    // Rows are stored bottom-up: canvas y 300 is row 320-300=20, index 20*240+100=4900; y 320 is
    // row 0.
    image[(SKIN_IMAGE_HEIGHT - y) * SKIN_IMAGE_WIDTH + x] = colour;
    return image;
}

// A tap is tested only with an image attached and only below the game picture. A press sets the
// paired bits in PadState and a release on the same colour clears them, both returning true.
TEST_F(SkinFolderTest, HitTestNeedsAnImageAndATapBelowThePicture)
{
    LoadSkinListFrom("");
    ShellSettings.Landscape = 0;
    EXPECT_FALSE(SkinHitTest(100, 300, true)) << "no image attached";
    std::vector<uint16_t> image = ImageWith(100, 300, 0xFCC0); // skin 0's B
    AttachSkinHitImage(image.data());
    EXPECT_TRUE(SkinHitTest(100, 300, true));
    EXPECT_EQ(PadState, PAD_B);
    EXPECT_TRUE(SkinHitTest(100, 300, false));
    EXPECT_EQ(PadState, 0u);

    const struct {
        int X, Y;
    } unclaimed[] = {{100, 299}, {100, 223}, {-1, 300}, {240, 300}, {100, 321}, {100, 5000}, {-100000, -5}};
    for (const auto& tap : unclaimed)
        EXPECT_FALSE(SkinHitTest(tap.X, tap.Y, true)) << tap.X << "," << tap.Y;
    EXPECT_EQ(PadState, 0u);

    // These are the corners of the area: its top-left pixel at 0,224 and its bottom-right at
    // 239,320. Bits from the second press add to the first, so Select stays set.
    image = ImageWith(0, 224, 0x9DE4); // Select, the first row below the picture
    AttachSkinHitImage(image.data());
    EXPECT_TRUE(SkinHitTest(0, 224, true));
    EXPECT_EQ(PadState, PAD_SELECT);
    image = ImageWith(239, 320, 0x001F);
    AttachSkinHitImage(image.data());
    EXPECT_TRUE(SkinHitTest(239, 320, true));
    EXPECT_EQ(PadState, PAD_SELECT | PAD_UP);

    // In landscape the hit test claims nothing and leaves PadState as it was.
    ShellSettings.Landscape = 1;
    EXPECT_FALSE(SkinHitTest(239, 320, false)) << "landscape play has no skin buttons";
    EXPECT_EQ(PadState, PAD_SELECT | PAD_UP);
}

// Pairs are searched in the current skin only, and the first pair with the tap's colour wins: skin
// 0 maps 0x07E0 to Right, and the file skin lists A before B for that colour.
TEST_F(SkinFolderTest, TheFirstMatchingPairWinsAndTheCurrentSkinCounts)
{
    Skin("twice.txt", "Wrenplayer.Skin.1\n0x00ff00 a\n0x00ff00 b\n");
    LoadSkinListFrom(skins);
    std::vector<uint16_t> image = ImageWith(10, 250, 0x07E0);
    AttachSkinHitImage(image.data());
    EXPECT_TRUE(SkinHitTest(10, 250, true)) << "skin 0 pairs 0x07E0 with Right";
    EXPECT_EQ(PadState, PAD_RIGHT);
    // Cleared by hand, since the first press is never released.
    PadState = 0;
    SkinList.CurrentSkin = 2;
    EXPECT_TRUE(SkinHitTest(10, 250, true));
    EXPECT_EQ(PadState, PAD_A);
}

// While playing, a tap that a skin button claims presses that button and play keeps running; with
// no image attached, the same tap pauses.
TEST_F(SkinFolderTest, TapsWhilePlayingPauseUnlessASkinButtonClaimsThem)
{
    LoadSkinListFrom("");
    ASSERT_EQ(StartPlay(), 1);
    std::vector<uint16_t> image = ImageWith(50, 260, 0x59A0); // skin 0's A
    AttachSkinHitImage(image.data());
    OnLeftButtonDown(50, 260);
    EXPECT_EQ(RunState, STATE_RUNNING) << "claimed by the skin";
    EXPECT_EQ(PadState, PAD_A);
    OnLeftButtonUp(50, 260);
    EXPECT_EQ(PadState, 0u);
    AttachSkinHitImage(nullptr); // as the shell itself runs
    OnLeftButtonDown(50, 260);
    EXPECT_EQ(RunState, STATE_PAUSED);
}
} // namespace
