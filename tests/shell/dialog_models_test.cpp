// The dialog models: what each dialog opens with, what OK writes, that Cancel leaves everything,
// the number edits and their arrows, key capture in the Buttons dialog, the skin chooser's steps and
// the credits text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/settings.h"
#include "shell/commands.h"
#include "shell/dialog_models.h"
#include "shell/key_map.h"
#include "shell/run_state.h"
#include "shell/session.h"
#include "shell/settings_file.h"
#include "shell/settings_store.h"
#include "shell/skin_list.h"
#include "shell_fixture.h"

namespace {
// Each test starts with no dialog open, the default key map, and a settings path in a fresh folder
// that has no file yet. TearDown clears the dialog state again, because Dialogs is global.
class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        InstallRecorders();
        SettingsPath = folder.File("settings.ini");
        Dialogs = DialogState{};
        ActiveKeyMap = DefaultKeyMap;
    }
    void TearDown() override
    {
        Dialogs = DialogState{};
        SettingsPath.clear();
    }
    // The settings file counts as stored once it has at least one line; this tells whether closing
    // a dialog wrote the file.
    bool SettingsStored() { return !ReadSettingsFile(SettingsPath).Lines.empty(); }
    std::string Stored(const char* name)
    {
        // "(none)" stands for a name missing from the file, so a failed comparison reads plainly.
        return ReadSettingsFile(SettingsPath).Find(name).value_or("(none)");
    }

    TempFolder folder;
};

// Each row pairs the three shell flags with the radio choice the Display dialog shows for them.
struct OrientationCase {
    uint8_t Landscape, LandscapeLeft, Widescreen;
    int Choice;
};
// What each radio button stands for; the portrait button is checked whatever the other two flags.
const OrientationCase OrientationCases[] = {
    {0, 0, 0, ORIENT_PORTRAIT},
    {0, 1, 1, ORIENT_PORTRAIT},
    {1, 1, 0, ORIENT_LANDSCAPE_LEFT},
    {1, 0, 0, ORIENT_LANDSCAPE_RIGHT},
    {1, 1, 1, ORIENT_LANDSCAPE_LEFT_STRETCHED},
    {1, 0, 1, ORIENT_LANDSCAPE_RIGHT_STRETCHED},
};

// The first loop checks how the dialog reads the three flags into one choice. The second loop
// checks how OK writes the choice back. The flags are set to 7 first, so any flag left unwritten
// would show. The portrait row with non-zero flags cannot come back from the choice and is
// skipped.
TEST_F(DialogTest, DisplayOpensWithTheOrientationAndOkWritesItsThreeFlags)
{
    for (const OrientationCase& c : OrientationCases) {
        ShellSettings.Landscape = c.Landscape;
        ShellSettings.LandscapeLeft = c.LandscapeLeft;
        ShellSettings.Widescreen = c.Widescreen;
        EXPECT_EQ(OpenDisplayDialog().OrientationChoice, c.Choice)
            << int(c.Landscape) << int(c.LandscapeLeft) << int(c.Widescreen);
    }
    for (const OrientationCase& c : OrientationCases) {
        if (c.Choice == ORIENT_PORTRAIT && c.LandscapeLeft) continue; // portrait writes all three as 0
        ShellSettings.Landscape = ShellSettings.LandscapeLeft = ShellSettings.Widescreen = 7;
        ShellSettings.Compat = 1;
        DisplayDialogModel model = OpenDisplayDialog();
        model.OrientationChoice = c.Choice;
        ApplyDisplayDialog(model);
        EXPECT_EQ(ShellSettings.Landscape, c.Landscape) << OrientationTexts[c.Choice];
        EXPECT_EQ(ShellSettings.LandscapeLeft, c.LandscapeLeft) << OrientationTexts[c.Choice];
        EXPECT_EQ(ShellSettings.Widescreen, c.Widescreen) << OrientationTexts[c.Choice];
        EXPECT_EQ(ShellSettings.Compat, 1) << "Compat is not touched";
    }
}

// The check boxes open true for any non-zero setting, and the frame skip opens as decimal text. OK
// writes 0 or 1 for each box and parses the text back into FrameSkip.
TEST_F(DialogTest, DisplayChecksAndFrameSkip)
{
    EmuSettings.Display2xMode = 1;
    EmuSettings.DisplayScanline = 0;
    EmuSettings.DisplayFrameRate = 1;
    EmuSettings.Transparency = 0;
    ShellSettings.AutoSkip = 2; // any non-zero value is on
    ShellSettings.FrameSkip = 7;
    DisplayDialogModel model = OpenDisplayDialog();
    EXPECT_TRUE(model.Display2xMode);
    EXPECT_FALSE(model.DisplayScanline);
    EXPECT_TRUE(model.ShowFrameRate);
    EXPECT_FALSE(model.Transparency);
    EXPECT_TRUE(model.AutoSkip);
    EXPECT_STREQ(model.FrameSkipText, "7");

    model.Display2xMode = false;
    model.DisplayScanline = true;
    model.ShowFrameRate = false;
    model.Transparency = true;
    model.AutoSkip = false;
    std::strcpy(model.FrameSkipText, "30"); // typed: accepted although the arrows stop at 20
    ApplyDisplayDialog(model);
    EXPECT_EQ(EmuSettings.Display2xMode, 0);
    EXPECT_EQ(EmuSettings.DisplayScanline, 1);
    EXPECT_EQ(EmuSettings.DisplayFrameRate, 0);
    EXPECT_EQ(EmuSettings.Transparency, 1);
    EXPECT_EQ(ShellSettings.AutoSkip, 0);
    EXPECT_EQ(ShellSettings.FrameSkip, 30u);
}

// 2x mode and scanlines can change only while no game is loaded: ModesEnabled is true only in
// STATE_IDLE. RunState is global, so it is set back to idle at the end.
TEST_F(DialogTest, TwoXModeAndScanlineChangeOnlyWhileIdle)
{
    const struct {
        int State;
        bool Enabled;
    } cases[] = {{STATE_IDLE, true}, {STATE_RUNNING, false}, {STATE_PAUSED, false}};
    for (const auto& c : cases) {
        RunState = c.State;
        EXPECT_EQ(OpenDisplayDialog().ModesEnabled, c.Enabled) << c.State;
    }
    RunState = STATE_IDLE;
}

// ReadUnsignedEdit accepts only decimal digits, with spaces allowed around them, and only values
// that fit in 32 bits. Anything else reads as 0: a sign, an inner space, trailing letters, or
// 4294967296, which is one past the largest value. Leading zeros are accepted.
TEST(DialogNumbers, EditsReadUnsignedNumbersAndEverythingElseAsZero)
{
    const struct {
        const char* Text;
        uint32_t Value;
    } cases[] = {
        {"0", 0},          {"20", 20},         {"30", 30}, {" 12 ", 12},         {"4294967295", 4294967295u},
        {"4294967296", 0}, {"99999999999", 0}, {"", 0},    {"abc", 0},           {"12abc", 0},
        {"-3", 0},         {"+3", 0},          {"1 2", 0}, {"0000000000007", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadUnsignedEdit(c.Text), c.Value) << '"' << c.Text << '"';
}

// StepUpDown reads the text, moves it by the step within 0 to the limit, rewrites the text in
// place, and reports whether the value moved. A typed value above the limit stays: 30 does not
// move either way. Text that is not a number reads as 0, so +1 gives 1.
TEST(DialogNumbers, FrameSkipArrowsStopAtTwentyButATypedThirtyStays)
{
    const struct {
        const char* Start;
        int Step;
        bool Moved;
        const char* After;
    } cases[] = {
        {"19", +1, true, "20"}, {"20", +1, false, "20"}, {"20", -1, true, "19"},
        {"0", -1, false, "0"},  {"30", +1, false, "30"}, {"30", -1, false, "30"}, // 29 still exceeds 20
        {"x", +1, true, "1"},                                                     // not a number reads as 0
    };
    for (const auto& c : cases) {
        // The edit is a fixed buffer of NUMBER_EDIT_BYTES that StepUpDown rewrites in place.
        char text[NUMBER_EDIT_BYTES];
        std::strcpy(text, c.Start);
        EXPECT_EQ(StepUpDown(text, c.Step, 0, FRAME_SKIP_ARROW_LIMIT), c.Moved) << c.Start << " " << c.Step;
        EXPECT_STREQ(text, c.After) << c.Start << " " << c.Step;
    }
}

// Echo is shown inverted: EnableEcho is the opposite of DisableSoundEcho, both on open and on OK.
// A field the model leaves unchanged, such as SoundEmulation, is written back as it was.
TEST_F(DialogTest, SoundOpensWithTheSwitchesAndOkWritesThem)
{
    EmuSettings.SoundEmulation = 1;
    EmuSettings.SixteenBitSound = 1;
    EmuSettings.SoundQuality = 4;
    EmuSettings.DisableSoundEcho = 1;
    EmuSettings.Stereo = 1;
    EmuSettings.SoundSync = 1;
    EmuSettings.AltSampleDecode = 1;
    SoundDialogModel model = OpenSoundDialog();
    EXPECT_TRUE(model.SoundEmulation);
    EXPECT_TRUE(model.SixteenBit);
    EXPECT_EQ(model.Quality, 4);
    EXPECT_FALSE(model.EnableEcho) << "echo is shown as enabled when it is not disabled";
    EXPECT_TRUE(model.Stereo);
    EXPECT_FALSE(model.ReverseStereo);
    EXPECT_TRUE(model.SoundSync);
    EXPECT_FALSE(model.InterpolatedSound);
    EXPECT_TRUE(model.AltSampleDecode);

    model.SixteenBit = false; // "8 bit"
    model.EnableEcho = true;
    model.Quality = 7;
    model.InterpolatedSound = true;
    model.EnvelopeHeightReading = true;
    model.FixFrequency = true;
    model.AltSampleDecode = false;
    ApplySoundDialog(model);
    EXPECT_EQ(EmuSettings.SixteenBitSound, 0);
    EXPECT_EQ(EmuSettings.DisableSoundEcho, 0);
    EXPECT_EQ(EmuSettings.SoundQuality, 7);
    EXPECT_EQ(EmuSettings.InterpolatedSound, 1);
    EXPECT_EQ(EmuSettings.SoundEnvelopeHeightReading, 1);
    EXPECT_EQ(EmuSettings.FixFrequency, 1);
    EXPECT_EQ(EmuSettings.AltSampleDecode, 0);
    EXPECT_EQ(EmuSettings.SoundEmulation, 1);
}

// The quality slider spans 1 to 7, so a stored value outside that range opens clamped: 0 and -5
// show as 1, and 99 shows as 7.
TEST_F(DialogTest, SoundSliderHoldsOnlyPositionsOfItsRange)
{
    for (const auto& [stored, shown] : {std::pair{0, 1}, {-5, 1}, {1, 1}, {7, 7}, {99, 7}}) {
        EmuSettings.SoundQuality = stored;
        EXPECT_EQ(OpenSoundDialog().Quality, shown) << stored;
    }
}

// This runs the full command path. OpenDialogForCommand puts the sound model into Dialogs, and
// CloseDialog(true) applies it and stores the settings file, so the new value shows both in memory
// and in the file.
TEST_F(DialogTest, EightBitSoundIsStoredAfterTheDialog)
{
    EmuSettings.SixteenBitSound = 1;
    OnCommand(CMD_SOUND); // the recorder stands in for the window, which opens the model
    OpenDialogForCommand(CMD_SOUND);
    ASSERT_EQ(Dialogs.Open, DIALOG_SOUND);
    Dialogs.Sound.SixteenBit = false;
    CloseDialog(true);
    EXPECT_FALSE(DialogIsOpen());
    EXPECT_EQ(EmuSettings.SixteenBitSound, 0);
    EXPECT_EQ(Stored("SixteenBitSound"), "0");
}

// The cycles text is parsed, clamped to 1 to 1000, and written to both ShellSettings.Cycles and
// EmuSettings.CyclesPercent. "0" and "junk", which reads as 0, both give 1, and "5000" gives 1000.
// The dialog's ShowFrameRate box writes EmuSettings.DisplayFrameRate. Compat is only displayed.
TEST_F(DialogTest, SystemWritesCyclesAndCyclesPercentWithinTheTimingRange)
{
    ShellSettings.Compat = 1;
    ShellSettings.Cycles = 120;
    ShellSettings.ResumeAfterSaveState = 1;
    SystemDialogModel model = OpenSystemDialog();
    EXPECT_STREQ(model.CyclesText, "120");
    EXPECT_TRUE(model.Compat);
    EXPECT_FALSE(model.ResumeAfterLoadState);
    EXPECT_TRUE(model.ResumeAfterSaveState);

    const struct {
        const char* Typed;
        int32_t Cycles;
    } cases[] = {{"150", 150}, {"0", 1}, {"junk", 1}, {"5000", 1000}, {"1000", 1000}};
    for (const auto& c : cases) {
        std::strcpy(model.CyclesText, c.Typed);
        model.ShowFrameRate = true;
        model.ResumeAfterLoadState = true;
        ApplySystemDialog(model);
        EXPECT_EQ(ShellSettings.Cycles, c.Cycles) << c.Typed;
        EXPECT_EQ(EmuSettings.CyclesPercent, c.Cycles) << c.Typed;
    }
    EXPECT_EQ(EmuSettings.DisplayFrameRate, 1);
    EXPECT_EQ(ShellSettings.ResumeAfterLoadState, 1);
    EXPECT_EQ(ShellSettings.Compat, 1) << "shown only";
}

// Every change in the three option dialogs, then Cancel: nothing moves, but the settings are stored
// as after any close.
TEST_F(DialogTest, CancelLeavesEverythingAndTheOptionDialogsStillStore)
{
    // Dialogs holds all three models, so each pass alters every model whichever dialog is open.
    // The file is removed first, so SettingsStored can only be true if this close stored it.
    // Comparing the whole records byte for byte shows that Cancel wrote nothing.
    for (const int command : {CMD_DISPLAY, CMD_SOUND, CMD_SYSTEM}) {
        std::remove(SettingsPath.c_str());
        const EmuSettingsRecord emuBefore = EmuSettings;
        const ShellSettingsRecord shellBefore = ShellSettings;
        OpenDialogForCommand(command);
        ASSERT_TRUE(DialogIsOpen()) << command;
        Dialogs.Display.OrientationChoice = ORIENT_LANDSCAPE_RIGHT_STRETCHED;
        Dialogs.Display.Transparency = !Dialogs.Display.Transparency;
        std::strcpy(Dialogs.Display.FrameSkipText, "17");
        Dialogs.Sound.SoundEmulation = !Dialogs.Sound.SoundEmulation;
        Dialogs.Sound.Quality = 6;
        Dialogs.System.ShowFrameRate = !Dialogs.System.ShowFrameRate;
        std::strcpy(Dialogs.System.CyclesText, "55");
        CloseDialog(false);
        EXPECT_EQ(std::memcmp(&EmuSettings, &emuBefore, sizeof EmuSettings), 0) << command;
        EXPECT_EQ(std::memcmp(&ShellSettings, &shellBefore, sizeof ShellSettings), 0) << command;
        EXPECT_TRUE(SettingsStored()) << command;
    }
    // Closing the credits or the skin chooser, even with OK, leaves no settings file.
    for (const int command : {CMD_CREDITS, CMD_SKIN_CHOOSER}) {
        std::remove(SettingsPath.c_str());
        OpenDialogForCommand(command);
        CloseDialog(true);
        EXPECT_FALSE(SettingsStored()) << command;
    }
}

// The Buttons dialog stores its bindings as it closes: a settings load (Load ROM reads the file
// again) replaces the whole map, and would otherwise drop a binding made since the last store.
TEST_F(DialogTest, TheButtonsDialogStoresItsBindingsBeforeTheNextLoad)
{
    // Function 5 is A. The captured key 0x4B is stored in decimal as 75. Loading the settings
    // again rebuilds the map from the file, so 0x4B gives A and A's former key 0x58 gives nothing.
    OpenDialogForCommand(CMD_BUTTONS);
    PressFunctionButton(Dialogs.Buttons, 5); // A
    ASSERT_TRUE(CaptureKey(Dialogs.Buttons, 0x4B));
    CloseDialog(true);
    EXPECT_EQ(Stored("SNES A"), "75");
    LoadSettings(Session.Defaults);
    EXPECT_EQ(ActiveKeyMap[0x4B], PAD_A);
    EXPECT_EQ(ActiveKeyMap[0x58], 0u) << "A's built-in key is free";
}

// Each command maps to a dialog template number, and CMD_LOAD_ROM maps to 0. While one dialog is
// open, OpenDialogForCommand ignores a request for another.
TEST_F(DialogTest, CommandsOpenTheirTemplatesOneAtATime)
{
    const struct {
        int Command;
        int Template;
    } cases[] = {{CMD_DISPLAY, 109},      {CMD_SOUND, 110},   {CMD_SYSTEM, 111}, {CMD_BUTTONS, 107},
                 {CMD_SKIN_CHOOSER, 106}, {CMD_CREDITS, 108}, {CMD_LOAD_ROM, 0}, {CMD_CHEAT, 112}};
    for (const auto& c : cases)
        EXPECT_EQ(DialogForCommand(c.Command), c.Template) << c.Command;
    OpenDialogForCommand(CMD_CREDITS);
    OpenDialogForCommand(CMD_DISPLAY);
    EXPECT_EQ(Dialogs.Open, DIALOG_CREDITS) << "modal: a second dialog does not open over the first";
}

// A label shows the key bound to exactly that one pad function, and "..." when there is none. Key
// 0x30 carries two functions, so it labels neither A nor B. Key 0 is skipped, so L stays
// unlabelled.
TEST_F(DialogTest, ButtonLabelsShowTheBoundKeys)
{
    ActiveKeyMap.fill(0);
    ActiveKeyMap[KEY_UP] = PAD_UP;
    ActiveKeyMap[KEY_RETURN] = PAD_START;
    ActiveKeyMap[KEY_BACKSPACE] = PAD_SELECT;
    ActiveKeyMap[0xC1] = PAD_B;
    ActiveKeyMap[0x30] = PAD_A | PAD_B; // not exactly one function: bound to neither
    ActiveKeyMap[0] = PAD_L;            // key 0 counts as no key
    const ButtonsDialogModel model = OpenButtonsDialog();
    const struct {
        int Function;
        const char* Label;
    } cases[] = {{0, "0x26"}, {8, "0x d"}, {9, "0x 8"}, {4, "0xc1"}, {5, "..."}, {1, "..."}, {10, "..."}};
    for (const auto& c : cases)
        EXPECT_STREQ(model.Labels[c.Function], c.Label) << FunctionButtons[c.Function].Text;
}

// While waiting, SYSTEM_KEY_CODE is taken (CaptureKey returns true) but is neither bound nor ends
// the wait. A key already bound elsewhere moves to the waiting function: X leaves A, and Up's old
// key is cleared. ActiveKeyMap changes at once, so the next key press already uses it.
TEST_F(DialogTest, CapturingAKeyUsedByAnotherFunctionMovesIt)
{
    ButtonsDialogModel model = OpenButtonsDialog();
    const int up = 0, a = 5;
    PressFunctionButton(model, up);
    EXPECT_TRUE(model.Waiting);
    EXPECT_TRUE(CaptureKey(model, SYSTEM_KEY_CODE)) << "taken, but the dialog keeps waiting";
    EXPECT_TRUE(model.Waiting);
    EXPECT_EQ(ActiveKeyMap[SYSTEM_KEY_CODE], 0u);

    EXPECT_TRUE(CaptureKey(model, 0x58)); // X, bound to A
    EXPECT_FALSE(model.Waiting);
    EXPECT_STREQ(model.Labels[up], "0x58");
    EXPECT_STREQ(model.Labels[a], "...");
    EXPECT_EQ(ActiveKeyMap[0x58], PAD_UP);
    EXPECT_EQ(ActiveKeyMap[KEY_UP], 0u) << "the old Up key is free";
    EXPECT_EQ(KeyBoundTo(ActiveKeyMap, PAD_A), 0) << "A has no key until bound again";
    // In effect at once in portrait.
    OnKeyDown(0x58);
    EXPECT_EQ(PadState, PAD_UP);
    OnKeyUp(0x58);
}

// Pressing any function button while waiting ends the wait without binding. CaptureKey then
// returns false, so the key goes on as an ordinary key press.
TEST_F(DialogTest, PressingAFunctionTwiceCancelsTheCapture)
{
    ButtonsDialogModel model = OpenButtonsDialog();
    const KeyMap before = ActiveKeyMap;
    PressFunctionButton(model, 3);
    PressFunctionButton(model, 3);
    EXPECT_FALSE(model.Waiting);
    EXPECT_FALSE(CaptureKey(model, 0x49)) << "an ordinary key press now";
    EXPECT_EQ(ActiveKeyMap, before);
    // A second function pressed while waiting also just cancels.
    PressFunctionButton(model, 3);
    PressFunctionButton(model, 4);
    EXPECT_FALSE(model.Waiting);
}

// Capturing the key a function already has keeps the binding as it was. Codes outside the key
// range, here 256 and -1, are taken without touching the map, and the dialog keeps waiting.
TEST_F(DialogTest, CaptureOfTheSameKeyAgainAndOfOddCodes)
{
    ButtonsDialogModel model = OpenButtonsDialog();
    PressFunctionButton(model, 0);
    EXPECT_TRUE(CaptureKey(model, KEY_UP)); // the key it already has
    EXPECT_EQ(ActiveKeyMap[KEY_UP], PAD_UP);
    EXPECT_STREQ(model.Labels[0], "0x26");
    const KeyMap before = ActiveKeyMap;
    PressFunctionButton(model, 1);
    EXPECT_TRUE(CaptureKey(model, 256)); // no such key: nothing indexed
    EXPECT_TRUE(CaptureKey(model, -1));
    EXPECT_EQ(ActiveKeyMap, before);
    EXPECT_TRUE(model.Waiting);
}

// Loading from an empty folder name gives two skins, as the assertion requires. Steps wrap at both
// ends, and the choice is neither undone by closing nor stored. CurrentSkin is set back to 0
// because SkinList is global.
TEST_F(DialogTest, SkinChooserStepsWrapBothWays)
{
    LoadSkinListFrom("");
    ASSERT_EQ(SkinList.Count, 2);
    StepSkin(-1);
    EXPECT_EQ(SkinList.CurrentSkin, 1) << "back from the first is the last";
    StepSkin(+1);
    EXPECT_EQ(SkinList.CurrentSkin, 0) << "forward from the last is the first";
    StepSkin(+1);
    EXPECT_EQ(SkinList.CurrentSkin, 1);
    OpenDialogForCommand(CMD_SKIN_CHOOSER);
    CloseDialog(true);
    EXPECT_EQ(SkinList.CurrentSkin, 1) << "the choice stays for the run";
    EXPECT_FALSE(SettingsStored()) << "and is not stored";
    SkinList.CurrentSkin = 0;
}

// The credits text holds the program credits, then the core credits, then the core licence, and
// its total length stays below CREDITS_BUFFER_CHARACTERS.
TEST(DialogCredits, TheThreeTextsInOrderWithinTheBuffer)
{
    const std::string text = BuildCreditsText();
    const size_t program = text.find(ProgramCreditsText);
    const size_t core = text.find(CoreCreditsText);
    const size_t licence = text.find(CoreLicenceText);
    ASSERT_NE(program, std::string::npos);
    ASSERT_NE(core, std::string::npos);
    ASSERT_NE(licence, std::string::npos);
    EXPECT_LT(program, core);
    EXPECT_LT(core, licence);
    EXPECT_LT(text.size(), CREDITS_BUFFER_CHARACTERS);
}
} // namespace
