// Colour-math tables. Operands are pre-halved per field so that each index holds, per field, a
// sum or a guarded difference of two halved fields; one lookup then saturates or floors all three
// fields at once. Fields of an index: red bits 11-15 (5 bits), green 5-10 (6), blue 0-4 (5).
#include <cstdlib>

#include "core/picture/renderer_context.h"

namespace {
constexpr uint32_t TABLE_ENTRIES = 65536;

struct Fields {
    uint32_t Red, Green, Blue;
    explicit Fields(uint32_t i) : Red(i >> 11), Green((i >> 5) & 63), Blue(i & 31) {}
};

uint16_t Pack(uint32_t red, uint32_t green, uint32_t blue)
{
    return static_cast<uint16_t>(red << 11 | green << 5 | blue);
}

// Doubled and saturated: the sum of two halved fields back at full scale.
uint16_t AddEntry(uint32_t i)
{
    const Fields f(i);
    auto twice = [](uint32_t field, uint32_t max) { return 2 * field < max ? 2 * field : max; };
    return Pack(twice(f.Red, 31), twice(f.Green, 63), twice(f.Blue, 31));
}

// The guard bit (the field's top bit) survives where the difference is not negative.
uint16_t SubEntry(uint32_t i)
{
    const Fields f(i);
    auto field = [](uint32_t value, uint32_t top, uint32_t mask) {
        const uint32_t difference = (value & top) ? (value << 1) & mask : 0;
        return difference ? difference : 1u;
    };
    return Pack(field(f.Red, 0x10, 31), field(f.Green, 0x20, 63), field(f.Blue, 0x10, 31));
}

uint16_t HalfSubEntry(uint32_t i)
{
    const Fields f(i);
    auto field = [](uint32_t value, uint32_t top) { return (value & top) ? value & ~top : 0u; };
    return Pack(field(f.Red, 0x10), field(f.Green, 0x20), field(f.Blue, 0x10));
}
} // namespace

int KorAllocColourMath()
{
    KorFreeColourMath();
    auto* add = static_cast<uint16_t*>(std::malloc(TABLE_ENTRIES * sizeof(uint16_t)));
    auto* sub = static_cast<uint16_t*>(std::malloc(TABLE_ENTRIES * sizeof(uint16_t)));
    auto* halfSub = static_cast<uint16_t*>(std::malloc(TABLE_ENTRIES * sizeof(uint16_t)));
    if (!add || !sub || !halfSub) {
        std::free(add);
        std::free(sub);
        std::free(halfSub);
        return 0;
    }
    for (uint32_t i = 0; i < TABLE_ENTRIES; i++) {
        add[i] = AddEntry(i);
        sub[i] = SubEntry(i);
        halfSub[i] = HalfSubEntry(i);
    }
    DrawContext.AddTable = add;
    DrawContext.SubTable = sub;
    DrawContext.HalfSubTable = halfSub;
    return 1;
}

void KorFreeColourMath()
{
    std::free(DrawContext.AddTable);
    std::free(DrawContext.SubTable);
    std::free(DrawContext.HalfSubTable);
    DrawContext.AddTable = DrawContext.SubTable = DrawContext.HalfSubTable = nullptr;
}
