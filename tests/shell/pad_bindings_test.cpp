// Controller buttons chosen in the Buttons dialog beside the keys, the rewind and frame-advance keys
// chosen there too, and both kept in the settings file.
#include <gtest/gtest.h>

#include "shell/dialog_models.h"
#include "shell/key_map.h"
#include "shell/session.h"
#include "shell/settings_store.h"
#include "shell_fixture.h"

namespace {
// PadBindings, SettingsPath and ActiveKeyMap are globals shared with other tests, so SetUp and
// TearDown reset them each time.
class PadBindingTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        InstallRecorders();
        SettingsPath = folder.File("settings.ini");
        // Every function starts at -1, the value the last test expects after a stored value is
        // rejected, so LoadSettings changes only what the file names.
        for (int& binding : PadBindings)
            binding = -1;
        LoadSettings(Session.Defaults);
        // The controller bindings that were loaded are laid over the key map only here, after
        // LoadSettings.
        ApplyControllerBindings(ActiveKeyMap);
    }
    void TearDown() override
    {
        for (int& binding : PadBindings)
            binding = -1;
        SettingsPath.clear();
    }
    static constexpr int A = 5; // the dialog's "A" function
    TempFolder folder;
};

TEST_F(PadBindingTest, AControllerButtonJoinsTheKeyOfAFunction)
{
    ButtonsDialogModel model = OpenButtonsDialog();
    const int south = ControllerKeyCode(PADBUTTON_SOUTH), east = ControllerKeyCode(PADBUTTON_EAST);
    ASSERT_EQ(ActiveKeyMap[south], PAD_B) << "the usual layout: the bottom button is B";
    PressFunctionButton(model, A);
    // CaptureKey returns true when it takes the code, and taking it ends the dialog's wait.
    EXPECT_TRUE(CaptureKey(model, south));
    EXPECT_FALSE(model.Waiting);
    // The south code changes from B to A, A's keyboard key stays, and the east code that carried A
    // by default is cleared, so A ends up on a single controller button.
    EXPECT_EQ(ActiveKeyMap[south], PAD_A);
    EXPECT_EQ(ActiveKeyMap[0x58], PAD_A) << "the key X stays A's";
    EXPECT_EQ(ActiveKeyMap[east], 0u) << "A's usual button is given up";
    EXPECT_STREQ(model.Labels[A], "0x58");
    EXPECT_STREQ(model.PadLabels[A], "South");

    // Kept across a restart.
    ASSERT_TRUE(StoreSettings());
    // South is stored as 0. The leading newline keeps the search from matching inside a longer
    // line.
    EXPECT_NE(ReadText(SettingsPath).find("\nPad SNES A=0\n"), std::string::npos);
    for (int& binding : PadBindings)
        binding = -1;
    // The bindings and the whole key map are cleared before loading, so the key and the controller
    // button that come back can only come from the file.
    ActiveKeyMap.fill(0);
    LoadSettings(Session.Defaults);
    EXPECT_EQ(ActiveKeyMap[south], PAD_A);
    EXPECT_EQ(ActiveKeyMap[0x58], PAD_A);
}

TEST_F(PadBindingTest, RewindAndFrameAdvanceKeysAreChosenLikeTheOthers)
{
    ButtonsDialogModel model = OpenButtonsDialog();
    EXPECT_STREQ(model.Labels[FUNCTION_REWIND], "0x52") << "R by default";
    EXPECT_STREQ(model.Labels[FUNCTION_FRAME_ADVANCE], "0xdc") << "backslash by default";
    PressFunctionButton(model, FUNCTION_REWIND);
    EXPECT_TRUE(CaptureKey(model, ControllerKeyCode(PADBUTTON_NORTH)));
    EXPECT_TRUE(model.Waiting) << "a controller button is not taken for a keyboard key";
    EXPECT_TRUE(CaptureKey(model, 0x42)); // B
    EXPECT_EQ(ShellSettings.RewindKey, 0x42u);
    EXPECT_STREQ(model.Labels[FUNCTION_REWIND], "0x42");
    ASSERT_TRUE(StoreSettings());
    ShellSettings.RewindKey = 0;
    LoadSettings(Session.Defaults);
    EXPECT_EQ(ShellSettings.RewindKey, 0x42u);
}

TEST_F(PadBindingTest, StoredValuesOutsideTheirRangeTakeTheDefault)
{
    // A=99 is outside the button range, -1 is the "none" value written by hand, 300 is too large
    // for a key, zz is not a number, and 9 run-ahead frames is above the largest choice.
    WriteText(SettingsPath,
              "Pad SNES A=99\nPad SNES B=-1\nRewindKey=300\nFrameAdvanceKey=zz\nRunAheadFrames=9\n");
    LoadSettings(Session.Defaults);
    for (const int binding : PadBindings)
        EXPECT_EQ(binding, -1);
    // Rejected keys fall back to their defaults, 0x52 and 0xDC, the same values the dialog shows
    // before any change.
    EXPECT_EQ(ShellSettings.RewindKey, 0x52u);
    EXPECT_EQ(ShellSettings.FrameAdvanceKey, 0xDCu);
    EXPECT_EQ(ShellSettings.RunAheadFrames, 3u) << "pulled to the largest choice";
}
} // namespace
