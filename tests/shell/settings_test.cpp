// The settings file: defaults, flag and number reading, bad values, the store order, whole-file
// replacement, and the core's start-up values.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "core/core.h"
#include "core/settings.h"
#include "shell/key_map.h"
#include "shell/session.h"
#include "shell/settings_file.h"
#include "shell/settings_store.h"
#include "shell_fixture.h"

namespace {
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        InstallRecorders();
        std::memset(&EmuSettings, 0, sizeof EmuSettings);
        SettingsPath = folder.File("wrenplayer/settings.ini");
    }
    void TearDown() override { SettingsPath.clear(); }

    void WriteSettings(const std::string& text)
    {
        mkdir(folder.File("wrenplayer").c_str(), 0700);
        WriteText(SettingsPath, text);
    }

    TempFolder folder;
};

const char* const ExpectedDefaultFile = "Transparency=1\n"
                                        "Landscape=0\n"
                                        "LandscapeLeft=1\n"
                                        "AutoSkip=1\n"
                                        "Compat=0\n"
                                        "Widescreen=0\n"
                                        "FrameSkip=5\n"
                                        "Cycles=100\n"
                                        "SoundEmulation=0\n"
                                        "SixteenBitSound=0\n"
                                        "SoundQuality=1\n"
                                        "SNES up=38\n"
                                        "SNES down=40\n"
                                        "SNES left=37\n"
                                        "SNES right=39\n"
                                        "SNES A=88\n"
                                        "SNES B=90\n"
                                        "SNES X=65\n"
                                        "SNES Y=83\n"
                                        "SNES start=13\n"
                                        "SNES select=8\n"
                                        "SNES L=87\n"
                                        "SNES R=68\n"
                                        "Display2xMode=0\n"
                                        "DisplayScanline=0\n"
                                        "DisplayFrameRate=0\n"
                                        "DisableSoundEcho=1\n"
                                        "ResumeAfterLoadState=0\n"
                                        "ResumeAfterSaveState=0\n"
                                        "Stereo=0\n"
                                        "ReverseStereo=0\n"
                                        "SoundSync=1\n"
                                        "InterpolatedSound=0\n"
                                        "SoundEnvelopeHeightReading=0\n"
                                        "AltSampleDecode=0\n"
                                        "FixFrequency=0\n"
                                        "Fullscreen=0\n"
                                        "PixelAspect=0\n"
                                        "Rewind=1\n"
                                        "RewindKey=82\n"        // R
                                        "FrameAdvanceKey=220\n" // backslash
                                        "RunAheadFrames=0\n";

TEST_F(SettingsTest, NoFileGivesTheDefaultsAndStoringWritesEveryValueInOrder)
{
    LoadSettings(Session.Defaults);
    EXPECT_EQ(EmuSettings.Transparency, 1);
    EXPECT_EQ(ShellSettings.Landscape, 0);
    EXPECT_EQ(ShellSettings.LandscapeLeft, 1);
    EXPECT_EQ(ShellSettings.AutoSkip, 1);
    EXPECT_EQ(ShellSettings.FrameSkip, 5u);
    EXPECT_EQ(ShellSettings.Cycles, 100);
    EXPECT_EQ(EmuSettings.SoundEmulation, 0);
    EXPECT_EQ(EmuSettings.SixteenBitSound, 0);
    EXPECT_EQ(EmuSettings.SoundQuality, 1);
    EXPECT_EQ(EmuSettings.DisableSoundEcho, 1);
    EXPECT_EQ(EmuSettings.SoundSync, 1);
    EXPECT_EQ(ActiveKeyMap, DefaultKeyMap);

    ASSERT_TRUE(StoreSettings());
    EXPECT_EQ(ReadText(SettingsPath), ExpectedDefaultFile)
        << "DisableSoundEcho once; UseGameFolders and Skins Path never created";
}

TEST_F(SettingsTest, ValuesAreReadByKind)
{
    WriteSettings("Transparency=0\r\n"
                  "Landscape=7\n"
                  "AutoSkip = 0 \n"
                  "FrameSkip=0x1E\n"
                  "Cycles=50\n"
                  "SoundQuality=9\n"
                  "SoundEmulation=-3\n"
                  "Stereo=banana\n"
                  "DisableSoundEcho=\n"
                  "ReverseStereo=99999999999\n"
                  "SNES A=0xC1\n");
    LoadSettings(Session.Defaults);
    EXPECT_EQ(EmuSettings.Transparency, 0) << "CRLF line ends";
    EXPECT_EQ(ShellSettings.Landscape, 1) << "a stored flag of 7 reads as 1";
    EXPECT_EQ(ShellSettings.AutoSkip, 0) << "blanks around the value";
    EXPECT_EQ(ShellSettings.FrameSkip, 30u);
    EXPECT_EQ(ShellSettings.Cycles, 50);
    EXPECT_EQ(EmuSettings.SoundQuality, 9) << "numbers are taken unchanged";
    EXPECT_EQ(EmuSettings.SoundEmulation, 1);
    EXPECT_EQ(EmuSettings.Stereo, 0) << "not a number: the default";
    EXPECT_EQ(EmuSettings.DisableSoundEcho, 1) << "empty: the default";
    EXPECT_EQ(EmuSettings.ReverseStereo, 0) << "too large for 32 bits: the default";
    EXPECT_EQ(ActiveKeyMap[0xC1], PAD_A);
    EXPECT_EQ(ActiveKeyMap[0x58], 0u) << "a fresh map: the built-in key is not bound";
}

TEST_F(SettingsTest, BadValuesThatWouldIndexOrOverflowAreCheckedWhereLoaded)
{
    struct Case {
        const char* Text;
        int32_t Cycles;
        int KeyOfA;
    };
    const Case cases[] = {
        {"Cycles=0\nSNES A=256\n", CYCLES_PERCENT_MIN, 0x58},
        {"Cycles=-40\nSNES A=-1\n", CYCLES_PERCENT_MIN, 0x58},
        {"Cycles=4000000000\nSNES A=0x7FFFFFFF\n", CYCLES_PERCENT_MIN, 0x58},
        {"Cycles=2000000\nSNES A=255\n", CYCLES_PERCENT_MAX, 255},
        {"Cycles=400\nSNES A=0\n", 400, 0},
    };
    for (const Case& c : cases) {
        ActiveKeyMap.fill(0);
        WriteSettings(c.Text);
        LoadSettings(Session.Defaults);
        EXPECT_EQ(ShellSettings.Cycles, c.Cycles) << c.Text;
        EXPECT_EQ(KeyBoundTo(ActiveKeyMap, PAD_A), c.KeyOfA) << c.Text;
    }
}

TEST_F(SettingsTest, GarbageFilesNeverCrash)
{
    std::string garbage;
    for (int i = 0; i < 4096; ++i)
        garbage += static_cast<char>((i * 7919) & 0xFF);
    garbage += "\n=\n==\nSNES up\n=5\nSNES up==\n";
    WriteSettings(garbage);
    LoadSettings(Session.Defaults);
    EXPECT_EQ(KeyBoundTo(ActiveKeyMap, PAD_UP), KEY_UP);
    EXPECT_TRUE(StoreSettings());
    LoadSettings(Session.Defaults);
    EXPECT_EQ(ShellSettings.FrameSkip, 5u);
}

TEST_F(SettingsTest, KeysAreReadIntoAFreshMap)
{
    // A key of an earlier load or binding does not stay beside the file's: the file puts A on K,
    // so X (A's built-in key) and L (bound earlier) are free after the load.
    ActiveKeyMap[0x4C] = PAD_A;
    WriteSettings("SNES A=0x4B\n");
    LoadSettings(Session.Defaults);
    EXPECT_EQ(ActiveKeyMap[0x4B], PAD_A);
    EXPECT_EQ(ActiveKeyMap[0x4C], 0u);
    EXPECT_EQ(ActiveKeyMap[0x58], 0u);
    EXPECT_EQ(KeyBoundTo(DefaultKeyMap, PAD_A), 0x58) << "the defaults are refilled";
}

TEST_F(SettingsTest, AFileThatPutsTwoButtonsOnOneKeyLeavesTheFirstWithoutAKey)
{
    // An earlier load put A on X (its built-in key). Now the file puts A and B on Q: B, later in
    // the load order, takes Q, and A has no key, which is stored as 0; loading and storing again
    // changes nothing.
    LoadSettings(Session.Defaults);
    ASSERT_EQ(KeyBoundTo(ActiveKeyMap, PAD_A), 0x58);
    WriteSettings("SNES A=0x51\nSNES B=0x51\n");
    LoadSettings(Session.Defaults);
    ASSERT_TRUE(StoreSettings());
    const std::string first = ReadText(SettingsPath);
    EXPECT_NE(first.find("SNES A=0\n"), std::string::npos);
    EXPECT_NE(first.find("SNES B=81\n"), std::string::npos);
    LoadSettings(Session.Defaults);
    ASSERT_TRUE(StoreSettings());
    EXPECT_EQ(ReadText(SettingsPath), first);
}

TEST_F(SettingsTest, LinesEndingInCarriageReturnsSettle)
{
    // Each case: the file as found, and what any number of load-store rounds leave of its line.
    const struct {
        const char* Text;
        const char* Kept;
    } cases[] = {
        {"note\r\r\n", "note\n"},
        {"note\r\r\r", "note\n"},
        {"Odd=value\r\r\n", "Odd=value\n"},
        {"Odd=a\rb\r\n", "Odd=a\rb\n"}, // a CR inside the line is the line's own
    };
    for (const auto& c : cases) {
        WriteSettings(c.Text);
        for (int round = 0; round < 3; ++round) {
            LoadSettings(Session.Defaults);
            ASSERT_TRUE(StoreSettings());
            EXPECT_NE(ReadText(SettingsPath).find(c.Kept), std::string::npos) << c.Text << " round " << round;
        }
    }
}

TEST_F(SettingsTest, WhatAStoreWritesReadsBackToTheSameFile)
{
    // Files whose first store changes them; the second must not: blank lines that meet once the
    // stored values between them move to the front, CRs at line ends, two buttons on one key, and
    // more lines than a read keeps.
    std::string manyLines;
    for (int i = 0; i < 5000; ++i)
        manyLines += "line " + std::to_string(i) + "\n";
    const std::string files[] = {
        "\nCycles=55\n\nnote\n\n",
        "note\r\r\nOdd=1\r\r\r\n",
        "SNES A=0x51\nSNES B=0x51\n",
        manyLines,
    };
    for (const std::string& text : files) {
        WriteSettings(text);
        LoadSettings(Session.Defaults);
        ASSERT_TRUE(StoreSettings());
        const std::string first = ReadText(SettingsPath);
        LoadSettings(Session.Defaults);
        ASSERT_TRUE(StoreSettings());
        EXPECT_EQ(ReadText(SettingsPath), first) << text.substr(0, 40);
    }
}

TEST_F(SettingsTest, AHugeFileIsReadOnlyInPartAndRepairedByTheNextStore)
{
    // 50 MB of blank lines: read as one line, and the next store writes a small file.
    {
        mkdir(folder.File("wrenplayer").c_str(), 0700);
        FILE* file = std::fopen(SettingsPath.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const std::string lines(1 << 20, '\n');
        for (int i = 0; i < 50; ++i)
            std::fwrite(lines.data(), 1, lines.size(), file);
        std::fputs("FrameSkip=3\n", file); // beyond what is read
        std::fclose(file);
    }
    EXPECT_EQ(ReadSettingsFile(SettingsPath).Lines.size(), 1u);
    LoadSettings(Session.Defaults);
    EXPECT_EQ(ShellSettings.FrameSkip, 5u) << "the default, as the line was not read";
    ASSERT_TRUE(StoreSettings());
    EXPECT_LT(ReadText(SettingsPath).size(), 4096u);

    // Many short lines, and one long line: the number of lines and the bytes read are bounded, and
    // the values the program stores come first, so a store keeps them within what is read.
    const std::string manyLines = [] {
        std::string text;
        for (int i = 0; i < 100000; ++i)
            text += "x" + std::to_string(i) + "\n";
        return text;
    }();
    const std::string longLine = "Note=" + std::string(3 << 20, 'v') + "\n";
    for (const std::string& text : {manyLines, longLine}) {
        WriteSettings(text);
        const SettingsFile file = ReadSettingsFile(SettingsPath);
        EXPECT_LE(file.Lines.size(), SETTINGS_FILE_LINES_KEPT);
        size_t bytes = 0;
        for (const SettingsFile::Line& line : file.Lines)
            bytes += line.Name.size() + (line.Value ? line.Value->size() + 1 : 0) + 1;
        EXPECT_LE(bytes, SETTINGS_FILE_READ_BYTES + 1);
        LoadSettings(Session.Defaults);
        ShellSettings.FrameSkip = 7;
        ASSERT_TRUE(StoreSettings());
        LoadSettings(Session.Defaults);
        EXPECT_EQ(ShellSettings.FrameSkip, 7u);
    }
}

TEST_F(SettingsTest, StoreWritesTheFlagsOwnWays)
{
    LoadSettings(Session.Defaults);
    EmuSettings.Transparency = 2; // a core flag is stored as 1 only when it is exactly 1
    EmuSettings.Stereo = 1;
    ShellSettings.Compat = 0x37; // a shell flag keeps its low 8 bits
    ShellSettings.FrameSkip = 0xFFFFFFFF;
    ActiveKeyMap.fill(0);
    ActiveKeyMap[0xC5] = PAD_UP;
    ActiveKeyMap[0x50] = PAD_UP;
    ASSERT_TRUE(StoreSettings());
    const SettingsFile file = ReadSettingsFile(SettingsPath);
    EXPECT_EQ(*file.Find("Transparency"), "0");
    EXPECT_EQ(*file.Find("Stereo"), "1");
    EXPECT_EQ(*file.Find("Compat"), "55");
    EXPECT_EQ(*file.Find("FrameSkip"), "4294967295");
    EXPECT_EQ(*file.Find("SNES up"), "80") << "the lowest key holding exactly the bit";
    EXPECT_EQ(*file.Find("SNES A"), "0") << "no key";
}

TEST_F(SettingsTest, StoreKeepsWhatItDoesNotWriteAndReplacesTheFileWhole)
{
    WriteSettings("# my notes\nSkins Path=/home/me/skins\nUseGameFolders=1\nFrameSkip=3\nSomething=else\n");
    LoadSettings(Session.Defaults);
    ShellSettings.FrameSkip = 8;
    ASSERT_TRUE(StoreSettings());
    const std::string text = ReadText(SettingsPath);
    EXPECT_NE(text.find("FrameSkip=8\n"), std::string::npos);
    EXPECT_EQ(text.find("FrameSkip=3"), std::string::npos);
    EXPECT_NE(text.find("Skins Path=/home/me/skins\n"), std::string::npos);
    EXPECT_NE(text.find("UseGameFolders=1\n"), std::string::npos);
    EXPECT_NE(text.find("Something=else\n"), std::string::npos);
    EXPECT_NE(text.find("# my notes\n"), std::string::npos);
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("wrenplayer"))) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(SettingsTest, FailedReplaceLeavesTheOldContentAndNoTemporaryFile)
{
    // A folder where the file should be: the rename fails (for root too).
    mkdir(folder.File("wrenplayer").c_str(), 0700);
    mkdir(SettingsPath.c_str(), 0700);
    WriteText(SettingsPath + "/keep", "x");
    LoadSettings(Session.Defaults);
    EXPECT_FALSE(StoreSettings());
    EXPECT_EQ(ReadText(SettingsPath + "/keep"), "x");
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("wrenplayer"))) {
        EXPECT_EQ(entry.path().filename(), "settings.ini");
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(SettingsTest, StoreCreatesTheFolderAndFailsQuietlyWhereItCannot)
{
    SettingsPath = folder.File("a/b/c/settings.ini");
    EXPECT_TRUE(StoreSettings());
    EXPECT_NE(ReadText(SettingsPath).find("Cycles=100\n"), std::string::npos);
    WriteText(folder.File("plain-file"), "x");
    SettingsPath = folder.File("plain-file/settings.ini");
    EXPECT_FALSE(StoreSettings());
}

TEST_F(SettingsTest, AFailedStoreIsToldAndTheNextStoreTriesAgain)
{
    WriteText(folder.File("plain-file"), "x");
    SettingsPath = folder.File("plain-file/settings.ini");
    const std::string failed =
        "wrenplayer: cannot write " + SettingsPath + ": a part of the path is not a folder\n";
    for (bool (*store)() : {StoreSettings, StoreRecentGames}) {
        Calls.clear();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), failed);
        EXPECT_EQ(Calls, std::vector<std::string>{
                             "note Not saved: settings.ini (a part of the path is not a folder)"});
    }
    std::filesystem::remove(folder.File("plain-file"));
    Calls.clear();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(StoreSettings());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "wrenplayer: wrote " + SettingsPath + " again\n");
    EXPECT_EQ(Calls, std::vector<std::string>{"note Saved settings.ini again"});
}

TEST_F(SettingsTest, TheFileLivesUnderTheConfigFolder)
{
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = oldConfig ? oldConfig : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(SettingsFilePath(), "/somewhere/config/wrenplayer/settings.ini");
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
    EXPECT_EQ(SettingsFilePath(), std::string(std::getenv("HOME")) + "/.config/wrenplayer/settings.ini");
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(SettingsNumbers, ParsedAsThirtyTwoBitValues)
{
    struct Case {
        const char* Text;
        bool Present;
        uint32_t Value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"+5", true, 5},
        {"-1", true, 0xFFFFFFFF},
        {"0x26", true, 0x26},
        {"0XfF", true, 255},
        {"4294967295", true, 0xFFFFFFFF},
        {"4294967296", false, 0},
        {"-2147483648", true, 0x80000000},
        {"-2147483649", false, 0},
        {"0x", false, 0},
        {"", false, 0},
        {"12abc", false, 0},
        {"1 2", false, 0},
        {"--1", false, 0},
    };
    for (const Case& c : cases) {
        SettingsFile file;
        file.Set("V", c.Text);
        const std::optional<uint32_t> value = file.FindNumber("V");
        EXPECT_EQ(value.has_value(), c.Present) << c.Text;
        if (value && c.Present) {
            EXPECT_EQ(*value, c.Value) << c.Text;
        }
    }
}

TEST_F(SettingsTest, InitCoreAppliesTheStartUpValues)
{
    WriteSettings("Cycles=50\nSoundSync=1\nSoundEmulation=0\nSixteenBitSound=1\nTransparency=0\n");
    ASSERT_EQ(InitCore(1, 0, 0, Session.Defaults), 1);
    EXPECT_EQ(EmuSettings.CyclesPercent, 50);
    EXPECT_EQ(EmuSettings.CyclesPerLine, 682); // half of the console's 1,364
    EXPECT_EQ(EmuSettings.HBlankCycle, 548);   // dot 274 x 4 cycles, halved
    EXPECT_EQ(EmuSettings.SoundSync, 0) << "overwritten with the sound argument until the next load";
    EXPECT_EQ(EmuSettings.DspSilent, 1);
    EXPECT_EQ(EmuSettings.SixteenBitSound, 0) << "the start-up argument wins";
    EXPECT_EQ(EmuSettings.Transparency, 1);
    // 1e6 / 60.0988 and 1e6 / 50.00698, the console's frame rates (21.47727 MHz over
    // 262 x 1,364 - 2 cycles, 21.28137 MHz over 312 x 1,364).
    EXPECT_EQ(EmuSettings.FrameMicros, 16639);
    EXPECT_EQ(EmuSettings.FrameMicrosPal, 19997);
    EXPECT_EQ(EmuSettings.DisableSoundEcho, 1);
    EXPECT_EQ(EmuSettings.ApuRamFillByte, 0xFF);
    KorStopCore();
}
} // namespace
