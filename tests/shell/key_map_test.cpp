// Key maps, the button word, the landscape quarter turn and the controller layout.
#include <gtest/gtest.h>

#include "shell/key_map.h"
#include "shell_fixture.h"

namespace {
// The shared fixture's recorders are installed before each test, and ActiveKeyMap is reset to the
// defaults, so a binding one test changes never reaches the next test.
class KeyMapTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        InstallRecorders();
        ActiveKeyMap = DefaultKeyMap; // the built-in bindings, as the first settings load leaves them
    }
};

TEST_F(KeyMapTest, BuiltInBindings)
{
    struct Binding {
        int Key;
        uint32_t Bits;
    };
    // Each pair is a key code and the exact bits it must carry. The loop also maps the bits back
    // to that code through KeyBoundTo, so no lower code in the default map may carry the same bits
    // alone.
    const Binding bindings[] = {
        {0x26, PAD_UP}, {0x28, PAD_DOWN}, {0x25, PAD_LEFT},   {0x27, PAD_RIGHT},
        {0x5A, PAD_B},  {0x58, PAD_A},    {0x41, PAD_X},      {0x53, PAD_Y},
        {0x57, PAD_L},  {0x44, PAD_R},    {0x08, PAD_SELECT}, {0x0D, PAD_START},
    };
    // Counting the non-zero entries catches a stray thirteenth binding that the twelve lookups
    // below would never see.
    int bound = 0;
    for (uint32_t entry : DefaultKeyMap)
        bound += entry != 0;
    EXPECT_EQ(bound, 12);
    for (const Binding& b : bindings) {
        EXPECT_EQ(DefaultKeyMap[b.Key], b.Bits) << b.Key;
        EXPECT_EQ(KeyBoundTo(DefaultKeyMap, b.Bits), b.Key);
    }
}

TEST_F(KeyMapTest, KeyBoundToIsTheLowestExactMatch)
{
    KeyMap map{};
    map[0x90] = PAD_A;
    // With A at 0x60 and 0x90 and A|B at 0x30, the expected 0x60 shows the search skips values
    // that merely contain A and returns the lowest code whose value equals A exactly.
    map[0x30] = PAD_A | PAD_B; // not exactly A
    map[0x60] = PAD_A;
    EXPECT_EQ(KeyBoundTo(map, PAD_A), 0x60);
    // Zero is the result when no code carries the bits, the same value the landscape test below
    // meets for an unbound Left.
    EXPECT_EQ(KeyBoundTo(map, PAD_X), 0) << "unbound";
}

TEST_F(KeyMapTest, KeyDownAndUpSetAndClearTheButtonBits)
{
    ShellKeyDown(0x5A);
    ShellKeyDown(0x26);
    // KorReadPad adds PAD_CONNECTED for controller 0 on top of the button bits, while PadState
    // itself holds only the buttons, as the next check shows.
    EXPECT_EQ(KorReadPad(0), PAD_CONNECTED | PAD_B | PAD_UP);
    ShellKeyDown(0x99); // unbound: nothing changes
    EXPECT_EQ(PadState, PAD_B | PAD_UP);
    ShellKeyUp(0x5A);
    EXPECT_EQ(PadState, PAD_UP);
    EXPECT_EQ(KorReadPad(1), 0u) << "only the first controller is connected";
    EXPECT_EQ(KorReadPad(4), 0u);
    int x = 7, y = 9;
    // Only the return value is checked; x and y start at 7 and 9 so that a write to them is
    // visible while debugging.
    EXPECT_FALSE(KorReadPointer(0, &x, &y));
}

TEST_F(KeyMapTest, TwoKeysOnOneButtonReleaseTogether)
{
    ActiveKeyMap[0x4A] = PAD_B;
    ShellKeyDown(0x5A);
    ShellKeyDown(0x4A);
    ShellKeyUp(0x4A);
    // PadState holds one bit per button and no count of held keys, so the second key's release
    // clears B even though the first key is still down.
    EXPECT_EQ(PadState, 0u) << "releasing either key clears the button";
}

TEST_F(KeyMapTest, CodesOutsideTheMapAreIgnored)
{
    // Negative codes and codes at 256 and well beyond must be turned away before they index the
    // map; the only visible effect allowed is none.
    for (int code : {-1, 256, 0x1000, -0x8000}) {
        ShellKeyDown(code);
        ShellKeyUp(code);
    }
    EXPECT_EQ(PadState, 0u);
}

TEST_F(KeyMapTest, LandscapeTurnsTheDirectionKeys)
{
    struct Case {
        bool Left;
        uint32_t Up, Right, Down, LeftKey; // what the Up, Right, Down and Left arrow keys give
    };
    // The first row is the left turn: Up gives Right, Right gives Down, Down gives Left and Left
    // gives Up. The second row is the opposite quarter turn.
    const Case cases[] = {
        {true, PAD_RIGHT, PAD_DOWN, PAD_LEFT, PAD_UP},
        {false, PAD_LEFT, PAD_UP, PAD_RIGHT, PAD_DOWN},
    };
    for (const Case& c : cases) {
        ChooseKeyMap(true, c.Left);
        // Landscape points CurrentKeyMap at the separately built RotatedKeyMap, so the user's
        // ActiveKeyMap is read but never rewritten.
        EXPECT_EQ(CurrentKeyMap, &RotatedKeyMap);
        EXPECT_EQ(RotatedKeyMap[KEY_UP], c.Up);
        EXPECT_EQ(RotatedKeyMap[KEY_RIGHT], c.Right);
        EXPECT_EQ(RotatedKeyMap[KEY_DOWN], c.Down);
        EXPECT_EQ(RotatedKeyMap[KEY_LEFT], c.LeftKey);
        EXPECT_EQ(RotatedKeyMap[0x5A], PAD_B) << "other buttons stay";
        EXPECT_EQ(ActiveKeyMap[KEY_UP], PAD_UP) << "the user's map is untouched";
    }
    ChooseKeyMap(false, true);
    EXPECT_EQ(CurrentKeyMap, &ActiveKeyMap);
}

TEST_F(KeyMapTest, LandscapeWithAnUnboundDirectionUsesKeyZero)
{
    ActiveKeyMap[KEY_LEFT] = 0;
    ChooseKeyMap(true, true);
    // The rotated map is filled by finding the key bound to each direction. Left has no key, so
    // that lookup gives 0 and code 0 receives Up.
    EXPECT_EQ(RotatedKeyMap[0], PAD_UP) << "the key bound to Left (none: 0) gives Up";
}

TEST_F(KeyMapTest, ControllerLayoutFillsOnlyFreeCodes)
{
    // The east code is bound before the layout is added, so this line checks that
    // AddControllerLayout leaves a code it finds non-zero.
    ActiveKeyMap[ControllerKeyCode(PADBUTTON_EAST)] = PAD_X; // the user's own binding stays
    AddControllerLayout(ActiveKeyMap);
    EXPECT_EQ(ActiveKeyMap[0xC1], PAD_B) << "bottom face button";
    EXPECT_EQ(ActiveKeyMap[ControllerKeyCode(PADBUTTON_EAST)], PAD_X);
    EXPECT_EQ(ActiveKeyMap[ControllerKeyCode(PADBUTTON_START)], PAD_START);
    EXPECT_EQ(ActiveKeyMap[ControllerKeyCode(PADBUTTON_DPAD_LEFT)], PAD_LEFT);
    EXPECT_EQ(ActiveKeyMap[ControllerKeyCode(PADBUTTON_STICK_DOWN)], PAD_DOWN);
    // Codes below CONTROLLER_KEY_FIRST keep their keyboard bindings and codes past
    // CONTROLLER_KEY_LAST stay empty, so the layout writes only inside the controller range.
    for (int code = 0; code < CONTROLLER_KEY_FIRST; ++code)
        EXPECT_EQ(ActiveKeyMap[code], DefaultKeyMap[code]);
    for (int code = CONTROLLER_KEY_LAST + 1; code < KEY_CODE_COUNT; ++code)
        EXPECT_EQ(ActiveKeyMap[code], 0u);
    // The keyboard keeps being "the key bound to" each button.
    EXPECT_EQ(KeyBoundTo(ActiveKeyMap, PAD_B), 0x5A);
    // In landscape the keyboard's arrows turn, the controller's pad does not.
    ChooseKeyMap(true, true);
    // The controller's up code keeps PAD_UP while the keyboard's Up turns to PAD_RIGHT, so the
    // rotation touches only the keyboard arrow codes.
    EXPECT_EQ(RotatedKeyMap[ControllerKeyCode(PADBUTTON_DPAD_UP)], PAD_UP);
    EXPECT_EQ(RotatedKeyMap[KEY_UP], PAD_RIGHT);
}
} // namespace
