// Window clip spans. Each window covers [left, right] (inclusive edges); a window that is not
// inverted hides its inside, an inverted one its outside. Two windows on one area combine by the
// area's logic code (0 OR, 1 AND, 2 XOR, 3 XNOR of the hidden parts). The colour window decides
// where the main screen keeps its colours ($2130 bits 6-7) and where colour math applies on the
// sub screen (bits 4-5); the layers of a screen are then also cut to the colour window's spans.
// Windows do not change along the frame here, so spans are x ranges only.
#include "core/picture/windows.h"

#include <algorithm>

#include "core/memory/memory_map.h"
#include "core/picture/render_state.h"

namespace {
constexpr int LINE_END = 256;

// A list of half-open x ranges [Left, Right); Right <= Left is an empty span.
struct SpanList {
    int Count = 0;
    int Left[2 * MAX_SPANS];
    int Right[2 * MAX_SPANS];

    void Add(int left, int right)
    {
        if (Count < 2 * MAX_SPANS) {
            Left[Count] = left;
            Right[Count] = right;
            Count++;
        }
    }
    bool IsEmptySet() const
    {
        for (int i = 0; i < Count; i++) {
            if (Right[i] > Left[i]) return false;
        }
        return true;
    }
};

SpanList Invisible()
{
    SpanList list;
    list.Add(1, 0);
    return list;
}

// The part of the line one window leaves visible.
SpanList WindowBands(int left, int right, bool notInverted)
{
    SpanList bands;
    if (!notInverted) {
        bands.Add(left, right + 1);
        return bands;
    }
    if (right < left) {
        bands.Add(0, LINE_END);
        return bands;
    }
    if (left > 0) bands.Add(0, left);
    if (right < LINE_END - 1) bands.Add(right + 1, LINE_END);
    if (bands.Count == 0) bands.Add(1, 0);
    return bands;
}

// The non-empty spans of a list, by ascending left edge.
SpanList SortedNonEmpty(const SpanList& list)
{
    SpanList sorted;
    for (int i = 0; i < list.Count; i++) {
        if (list.Right[i] > list.Left[i]) sorted.Add(list.Left[i], list.Right[i]);
    }
    for (int i = 1; i < sorted.Count; i++) {
        for (int j = i; j > 0 && sorted.Left[j] < sorted.Left[j - 1]; j--) {
            std::swap(sorted.Left[j], sorted.Left[j - 1]);
            std::swap(sorted.Right[j], sorted.Right[j - 1]);
        }
    }
    return sorted;
}

// The gaps between the spans of a list.
SpanList Complement(const SpanList& list)
{
    const SpanList sorted = SortedNonEmpty(list);
    SpanList gaps;
    if (sorted.Count == 0) {
        if (list.Count != 0) gaps.Add(0, LINE_END);
        return gaps;
    }
    if (sorted.Left[0] > 0) gaps.Add(0, sorted.Left[0]);
    for (int i = 0; i + 1 < sorted.Count; i++)
        gaps.Add(sorted.Right[i], sorted.Left[i + 1]);
    if (sorted.Right[sorted.Count - 1] <= LINE_END - 1) gaps.Add(sorted.Right[sorted.Count - 1], LINE_END);
    if (gaps.Count == 0) gaps.Add(1, 0);
    return gaps;
}

// Visible where both lists are visible.
SpanList Intersect(const SpanList& a, const SpanList& b)
{
    SpanList both;
    const SpanList sa = SortedNonEmpty(a), sb = SortedNonEmpty(b);
    for (int i = 0; i < sa.Count; i++) {
        for (int j = 0; j < sb.Count; j++) {
            const int left = std::max(sa.Left[i], sb.Left[j]);
            const int right = std::min(sa.Right[i], sb.Right[j]);
            if (left < right) both.Add(left, right);
        }
    }
    return both.Count ? SortedNonEmpty(both) : Invisible();
}

// Visible where either list is visible; overlapping or touching spans merge.
SpanList Unite(const SpanList& a, const SpanList& b)
{
    SpanList all = a;
    for (int i = 0; i < b.Count; i++)
        all.Add(b.Left[i], b.Right[i]);
    const SpanList sorted = SortedNonEmpty(all);
    SpanList merged;
    for (int i = 0; i < sorted.Count; i++) {
        if (merged.Count && sorted.Left[i] <= merged.Right[merged.Count - 1]) {
            merged.Right[merged.Count - 1] = std::max(merged.Right[merged.Count - 1], sorted.Right[i]);
        } else {
            merged.Add(sorted.Left[i], sorted.Right[i]);
        }
    }
    return merged.Count ? merged : Invisible();
}

// Where an even number of the two band lists is visible (the visible part of an XOR of windows).
// Empty bands cover nothing, so their edges are left out.
SpanList EvenCoverage(const SpanList& a, const SpanList& b)
{
    int edges[8 * MAX_SPANS + 2];
    int edgeCount = 0;
    for (const SpanList* list : {&a, &b}) {
        for (int i = 0; i < list->Count; i++) {
            if (list->Right[i] <= list->Left[i]) continue;
            edges[edgeCount++] = list->Left[i];
            edges[edgeCount++] = list->Right[i];
        }
    }
    edges[edgeCount++] = 0;
    edges[edgeCount++] = LINE_END;
    std::sort(edges, edges + edgeCount);
    SpanList pairs;
    for (int i = 0; i + 1 < edgeCount; i += 2) {
        if (pairs.Count && edges[i] == pairs.Right[pairs.Count - 1]) {
            pairs.Right[pairs.Count - 1] = edges[i + 1];
        } else {
            pairs.Add(edges[i], edges[i + 1]);
        }
    }
    return pairs;
}

void Store(ClipSpans& spans, int area, const SpanList& list)
{
    const int count = std::min(list.Count, MAX_SPANS);
    spans.SpanCount[area] = static_cast<uint32_t>(count);
    for (int i = 0; i < count; i++) {
        spans.SpanLeft[i][area] = static_cast<uint32_t>(list.Left[i]);
        spans.SpanRight[i][area] = static_cast<uint32_t>(list.Right[i]);
    }
}

SpanList Load(const ClipSpans& spans, int area)
{
    SpanList list;
    for (uint32_t i = 0; i < spans.SpanCount[area]; i++) {
        list.Add(static_cast<int>(spans.SpanLeft[i][area]), static_cast<int>(spans.SpanRight[i][area]));
    }
    return list;
}

// The windows of one area combined; `colourInverted` marks the colour window when its spans are
// the inside of the windows rather than the outside. Count 0 when no window is enabled.
SpanList AreaWindows(int area, bool colourInverted)
{
    const bool use1 = PPU.Win1Enable[area], use2 = PPU.Win2Enable[area];
    const SpanList bands1 = WindowBands(PPU.Win1Left, PPU.Win1Right, PPU.Win1Outside[area]);
    const SpanList bands2 = WindowBands(PPU.Win2Left, PPU.Win2Right, PPU.Win2Outside[area]);
    if (use1 != use2) {
        const SpanList& bands = use1 ? bands1 : bands2;
        return colourInverted ? Complement(bands) : bands;
    }
    if (!use1) return SpanList();
    switch (PPU.WinLogic[area] & 3) {
    case 0: return colourInverted ? Complement(Intersect(bands1, bands2)) : Intersect(bands1, bands2);
    case 1: return colourInverted ? Complement(Unite(bands1, bands2)) : Unite(bands1, bands2);
    case 2: return colourInverted ? Complement(EvenCoverage(bands1, bands2)) : EvenCoverage(bands1, bands2);
    default: return colourInverted ? EvenCoverage(bands1, bands2) : Complement(EvenCoverage(bands1, bands2));
    }
}

void ComputeScreen(int screen)
{
    ClipSpans& spans = Render.Spans[screen];
    const uint8_t* shadow = MemoryMap.RegisterShadow;
    const uint8_t layersOn = shadow[screen == 0 ? 0x212C : 0x212D];
    const uint8_t windowsOn = shadow[screen == 0 ? 0x212E : 0x212F];
    const int colourCode = screen == 0 ? (shadow[0x2130] >> 6) & 3 : (shadow[0x2130] >> 4) & 3;

    for (int area = 0; area < AREA_COUNT; area++)
        spans.SpanCount[area] = 0;
    if (colourCode == 3) {
        // The colour window shuts this screen everywhere.
        for (int area = 0; area < AREA_COUNT; area++)
            Store(spans, area, Invisible());
        if (screen == 1) return;
    } else if (colourCode != 0) {
        Store(spans, AREA_COLOUR, AreaWindows(AREA_COLOUR, colourCode == 1));
    }
    const SpanList colour = Load(spans, AREA_COLOUR);

    for (int area = AREA_SPRITES; area >= AREA_BG1; area--) {
        const bool masked = (layersOn >> area) & (windowsOn >> area) & 1;
        if (!masked && colour.Count == 0) {
            spans.SpanCount[area] = 0;
            continue;
        }
        SpanList own = masked ? AreaWindows(area, false) : SpanList();
        if (colour.Count) own = own.Count ? Intersect(own, colour) : colour;
        Store(spans, area, own);
    }
}
} // namespace

void KorComputeSpans()
{
    ComputeScreen(0);
    ComputeScreen(1);
}
