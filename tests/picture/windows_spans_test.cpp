// Window clip spans: which x positions of a line each area may draw on.
#include "tests/picture/render_fixture.h"

#include <bitset>
#include <string>
#include <vector>

#include "core/picture/windows.h"

namespace {

using Ranges = std::vector<std::pair<int, int>>; // half-open [left, right)

std::bitset<256> Visible(int screen, int area)
{
    const ClipSpans& spans = Render.Spans[screen];
    std::bitset<256> visible;
    if (spans.SpanCount[area] == 0) return visible.set();
    for (uint32_t i = 0; i < spans.SpanCount[area]; i++) {
        for (uint32_t x = spans.SpanLeft[i][area]; x < spans.SpanRight[i][area] && x < 256; x++)
            visible.set(x);
    }
    return visible;
}

std::bitset<256> Of(const Ranges& ranges)
{
    std::bitset<256> visible;
    for (auto [left, right] : ranges) {
        for (int x = left; x < right; x++)
            visible.set(static_cast<size_t>(x));
    }
    return visible;
}

std::string Describe(const std::bitset<256>& visible)
{
    std::string text;
    for (int x = 0; x < 256;) {
        if (!visible[x]) {
            x++;
            continue;
        }
        int end = x;
        while (end < 256 && visible[end])
            end++;
        text += '[';
        text += std::to_string(x);
        text += ',';
        text += std::to_string(end);
        text += ") ";
        x = end;
    }
    return text.empty() ? "nothing" : text;
}

class WindowsTest : public RenderTest {
  protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Every area of both screens on and window-masked; nothing enabled yet.
        Shadow(0x212C, 0x1F);
        Shadow(0x212D, 0x1F);
        Shadow(0x212E, 0x1F);
        Shadow(0x212F, 0x1F);
        for (int area = 0; area < AREA_COUNT; area++) {
            PPU.Win1Enable[area] = PPU.Win2Enable[area] = 0;
            PPU.Win1Outside[area] = PPU.Win2Outside[area] = 1;
            PPU.WinLogic[area] = 0;
        }
    }
    static void ExpectVisible(int screen, int area, const Ranges& expected, const std::string& what)
    {
        EXPECT_EQ(Describe(Visible(screen, area)), Describe(Of(expected))) << what;
    }
};

TEST_F(WindowsTest, OneWindowOnALayer)
{
    struct Case {
        int left, right;
        bool inverted;
        Ranges visible;
    } cases[] = {
        {0, 255, false, {}},                   // covers the whole line
        {10, 5, false, {{0, 256}}},            // empty window hides nothing
        {10, 5, true, {}},                     // inverted empty window hides everything
        {40, 60, false, {{0, 40}, {61, 256}}}, // edges are inclusive
        {40, 60, true, {{40, 61}}},
        {0, 100, false, {{101, 256}}},
        {100, 255, false, {{0, 100}}},
        {7, 7, true, {{7, 8}}},
    };
    for (const Case& c : cases) {
        Window1(c.left, c.right);
        UseWindow1(AREA_BG1, c.inverted);
        KorComputeSpans();
        ExpectVisible(0, AREA_BG1, c.visible, std::to_string(c.left) + "-" + std::to_string(c.right));
        ExpectVisible(0, AREA_BG2, {{0, 256}}, "BG2 unmasked");
    }
}

TEST_F(WindowsTest, WindowOnlyMasksWhereBothScreenAndMaskBitsAreSet)
{
    Window1(40, 60);
    UseWindow1(AREA_BG1);
    Shadow(0x212E, 0x00); // main screen not masked
    KorComputeSpans();
    ExpectVisible(0, AREA_BG1, {{0, 256}}, "main without $212E");
    ExpectVisible(1, AREA_BG1, {{0, 40}, {61, 256}}, "sub with $212F");
    Shadow(0x212D, 0x00); // BG1 not on the sub screen
    KorComputeSpans();
    ExpectVisible(1, AREA_BG1, {{0, 256}}, "sub without $212D");
}

TEST_F(WindowsTest, TwoWindowsCombineByLogic)
{
    // Window 1 [40, 60], window 2 [50, 100], neither inverted; the logic is on the hidden parts.
    struct Case {
        uint8_t logic;
        Ranges visible;
    } cases[] = {
        {0, {{0, 40}, {101, 256}}},           // OR
        {1, {{0, 50}, {61, 256}}},            // AND
        {2, {{0, 40}, {50, 61}, {101, 256}}}, // XOR
        {3, {{40, 50}, {61, 101}}},           // XNOR
    };
    Window1(40, 60);
    Window2(50, 100);
    UseWindow1(AREA_BG3);
    UseWindow2(AREA_BG3);
    for (const Case& c : cases) {
        PPU.WinLogic[AREA_BG3] = c.logic;
        KorComputeSpans();
        ExpectVisible(0, AREA_BG3, c.visible, "logic " + std::to_string(c.logic));
    }
}

TEST_F(WindowsTest, XorWithAWindowCoveringTheLine)
{
    // Window 1 hides everything; XOR with window 2 leaves visible exactly window 2's inside.
    Window1(0, 255);
    Window2(50, 60);
    UseWindow1(AREA_BG2);
    UseWindow2(AREA_BG2);
    PPU.WinLogic[AREA_BG2] = 2;
    KorComputeSpans();
    ExpectVisible(0, AREA_BG2, {{50, 61}}, "XOR");
}

TEST_F(WindowsTest, InvertedWindowsCombine)
{
    Window1(40, 60);
    Window2(50, 100);
    UseWindow1(AREA_SPRITES, true);
    UseWindow2(AREA_SPRITES, true);
    PPU.WinLogic[AREA_SPRITES] = 0; // hidden outside either window's inside
    KorComputeSpans();
    ExpectVisible(0, AREA_SPRITES, {{50, 61}}, "OR of inverted windows");
}

TEST_F(WindowsTest, ColourWindowCodes)
{
    // $2130 bits 6-7 (main: where colours are kept) and 4-5 (sub: where colour math applies):
    // 0 everywhere, 1 inside the window, 2 outside, 3 nowhere.
    Window1(100, 150);
    UseWindow1(AREA_COLOUR);
    struct Case {
        uint8_t control;
        Ranges main, sub;
    } cases[] = {
        {0x00, {{0, 256}}, {{0, 256}}},
        {0x40, {{100, 151}}, {{0, 256}}},
        {0x80, {{0, 100}, {151, 256}}, {{0, 256}}},
        {0xC0, {}, {{0, 256}}},
        {0x10, {{0, 256}}, {{100, 151}}},
        {0x20, {{0, 256}}, {{0, 100}, {151, 256}}},
        {0x30, {{0, 256}}, {}},
    };
    for (const Case& c : cases) {
        Shadow(0x2130, c.control);
        KorComputeSpans();
        const std::string what = "$2130 = " + std::to_string(c.control);
        ExpectVisible(0, AREA_COLOUR, c.main, what + " main");
        ExpectVisible(1, AREA_COLOUR, c.sub, what + " sub");
    }
}

TEST_F(WindowsTest, ColourWindowNeverShutsEveryAreaOfItsScreen)
{
    Shadow(0x2130, 0xC0);
    KorComputeSpans();
    for (int area = 0; area < AREA_COUNT; area++) {
        ExpectVisible(0, area, {}, "main area " + std::to_string(area));
        ExpectVisible(1, area, {{0, 256}}, "sub area " + std::to_string(area));
    }
    Shadow(0x2130, 0x30);
    KorComputeSpans();
    for (int area = 0; area < AREA_COUNT; area++)
        ExpectVisible(1, area, {}, "sub area " + std::to_string(area));
}

TEST_F(WindowsTest, LayersAreCutToTheColourWindow)
{
    // Colour window: main keeps colours outside [100, 150]. BG1 unmasked follows it; BG2 with its
    // own window [0, 120] visible only on [121, 256) and, cut, on [151, 256).
    Window1(100, 150);
    Window2(0, 120);
    UseWindow1(AREA_COLOUR);
    UseWindow2(AREA_BG2);
    Shadow(0x212E, 0x02);
    Shadow(0x2130, 0x80);
    KorComputeSpans();
    ExpectVisible(0, AREA_BG1, {{0, 100}, {151, 256}}, "BG1 unmasked");
    ExpectVisible(0, AREA_BG2, {{151, 256}}, "BG2 with its window");
    // A layer span that overlaps both colour spans keeps both parts.
    Window2(30, 50);
    KorComputeSpans();
    ExpectVisible(0, AREA_BG2, {{0, 30}, {51, 100}, {151, 256}}, "BG2 with a narrow window");
}

TEST_F(WindowsTest, ColourWindowWithTwoWindows)
{
    // Sub screen: colour math inside (code 1) window 1 OR window 2.
    Window1(10, 20);
    Window2(200, 210);
    UseWindow1(AREA_COLOUR);
    UseWindow2(AREA_COLOUR);
    PPU.WinLogic[AREA_COLOUR] = 0;
    Shadow(0x2130, 0x10);
    KorComputeSpans();
    ExpectVisible(1, AREA_COLOUR, {{10, 21}, {200, 211}}, "inside either");
    Shadow(0x2130, 0x20); // outside
    KorComputeSpans();
    ExpectVisible(1, AREA_COLOUR, {{0, 10}, {21, 200}, {211, 256}}, "outside both");
    PPU.WinLogic[AREA_COLOUR] = 3; // XNOR, inside
    Shadow(0x2130, 0x10);
    KorComputeSpans();
    ExpectVisible(1, AREA_COLOUR, {{0, 10}, {21, 200}, {211, 256}}, "XNOR inside");
}

TEST_F(WindowsTest, SpansStayWithinSixAndAscending)
{
    Window1(10, 20);
    Window2(30, 40);
    UseWindow1(AREA_COLOUR);
    UseWindow2(AREA_COLOUR);
    PPU.WinLogic[AREA_COLOUR] = 0;
    Shadow(0x2130, 0x80); // main keeps colours outside both: 3 spans
    UseWindow1(AREA_BG1, true);
    UseWindow2(AREA_BG1, true);
    PPU.WinLogic[AREA_BG1] = 2; // XOR of insides
    KorComputeSpans();
    const ClipSpans& spans = Render.Spans[0];
    for (int area = 0; area < AREA_COUNT; area++) {
        ASSERT_LE(spans.SpanCount[area], 6u);
        for (uint32_t i = 1; i < spans.SpanCount[area]; i++) {
            EXPECT_LE(spans.SpanLeft[i - 1][area], spans.SpanLeft[i][area]) << area;
        }
    }
    ExpectVisible(0, AREA_BG1, {{0, 10}, {21, 30}, {41, 256}}, "BG1");
}

} // namespace
