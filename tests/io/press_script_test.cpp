// The headless controller script.
#include <gtest/gtest.h>

#include "core/io/controllers.h"
#include "shell/headless/press_script.h"

namespace {

TEST(PressScript, ButtonsByFrame)
{
    PressScript script;
    std::string error;
    // Entries are frames or inclusive ranges, a colon, and button names joined by "+" in any case;
    // entries that overlap combine, so frame 65 holds Start from 60-70 plus its own nine buttons.
    ASSERT_TRUE(ParsePressScript("60-70:start,200:a+b,65:Left+up+select+x+y+l+r+down+right", script, error))
        << error;
    // Range ends count: frame 70 still holds Start and 71 holds nothing, while a single frame such
    // as 200 covers only itself.
    const struct {
        int32_t frame;
        uint32_t buttons;
    } cases[] = {
        {0, 0},
        {59, 0},
        {60, PAD_START},
        {65,
         PAD_START | PAD_LEFT | PAD_UP | PAD_SELECT | PAD_X | PAD_Y | PAD_L | PAD_R | PAD_DOWN | PAD_RIGHT},
        {70, PAD_START},
        {71, 0},
        {200, PAD_A | PAD_B},
        {201, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PressScriptButtons(script, c.frame), c.buttons) << c.frame;

    // The empty script parses and leaves no entries, so a new parse replaces the old entries
    // rather than adding to them.
    ASSERT_TRUE(ParsePressScript("", script, error));
    EXPECT_TRUE(script.Entries.empty());
}

TEST(PressScript, BadScriptsAreRejected)
{
    // Each text breaks the form once: a missing part, a stray comma, space or "+", an unknown
    // name, a reversed or three-part range, or a frame number that is not accepted.
    const char* const bad[] = {
        "60",      "60:",     ":a",     "a:60", "70-60:a",      "60-:a",      "-60:a",     "60:a,", ",60:a",
        "60:a++b", "60:jump", "60:a b", "6x:a", "1000000000:a", "60-70-80:a", "60:start,", " 60:a",
    };
    for (const char* text : bad) {
        PressScript script;
        // The stale entry shows that a failed parse also empties the script besides filling the
        // error.
        script.Entries.push_back({0, 0, 1});
        std::string error;
        EXPECT_FALSE(ParsePressScript(text, script, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_TRUE(script.Entries.empty()) << text;
    }
}

} // namespace
