/*
 * Builds tables that map each 32 KB unit to its source unit and applies them in place by swapping
 * units through one spare unit; the two fixed rearrangements move whole megabytes and need no
 * table.
 */
#include "core/cartridge/image_order.h"

#include <cstring>
#include <memory>
#include <new>

namespace {
constexpr uint32_t MB = 0x100000;
constexpr uint32_t BANK_BYTES = 0x10000;
} // namespace

UnitOrder InterleavedOrder(int bankCount)
{
    UnitOrder order(2 * static_cast<size_t>(bankCount));
    for (int i = 0; i < bankCount; i++) {
        // With 4 banks the table is 4,0,5,1,6,2,7,3.
        order[2 * i] = bankCount + i;
        order[2 * i + 1] = i;
    }
    return order;
}

UnitOrder Gd24Order(int unitCount)
{
    UnitOrder order(static_cast<size_t>(unitCount));
    for (int i = 0; i < unitCount; i++)
        order[i] = (i & ~0x1E) | (i & 2) << 2 | (i & 4) << 2 | (i & 8) >> 2 | (i & 16) >> 2;
    return order;
}

UnitOrder ExtendedHiRomOrder()
{
    UnitOrder order(192);
    for (int i = 0; i < 32; i++) {
        order[2 * i] = 32 + i;
        order[2 * i + 1] = i;
    }
    for (int i = 0; i < 64; i++) {
        // Units 64-191 are 64 banks whose second halves start at unit 128.
        order[64 + 2 * i] = 128 + i;
        order[64 + 2 * i + 1] = 64 + i;
    }
    return order;
}

bool ApplyUnitOrder(uint8_t* romImage, UnitOrder order)
{
    std::unique_ptr<uint8_t[]> spare(new (std::nothrow) uint8_t[IMAGE_UNIT_BYTES]);
    if (!spare) return false;
    const int count = static_cast<int>(order.size());
    // order[x] always says where the data that belongs at x currently is: after moving it into
    // place, whoever wanted the data that stood at x now finds it where it went.
    for (int i = 0; i < count; i++) {
        const int source = order[i];
        if (source < 0 || source >= count) continue;
        if (source != i) {
            uint8_t* here = romImage + static_cast<size_t>(i) * IMAGE_UNIT_BYTES;
            uint8_t* there = romImage + static_cast<size_t>(source) * IMAGE_UNIT_BYTES;
            std::memcpy(spare.get(), here, IMAGE_UNIT_BYTES);
            std::memcpy(here, there, IMAGE_UNIT_BYTES);
            std::memcpy(there, spare.get(), IMAGE_UNIT_BYTES);
        }
        // Entries below i are settled; when order[i] is i the search matches it at once.
        for (int j = i; j < count; j++) {
            if (order[j] == i) {
                std::swap(order[i], order[j]);
                break;
            }
        }
    }
    return true;
}

void RotateFiveMegabyteImage(uint8_t* romImage)
{
    // Overlapping ranges, hence memmove; the buffer must hold 6 MB.
    std::memmove(romImage + MB, romImage, 5 * MB);
    std::memcpy(romImage, romImage + 5 * MB, MB);
}

void ReorderHiRomDumpAsLoRom(uint8_t* romImage)
{
    // Working from this copy keeps the writes into the first megabyte from overwriting bank data
    // not yet read; the buffer must hold 2 MB.
    std::memmove(romImage + MB, romImage, MB);
    for (uint32_t i = 0; i < 16; i++) {
        std::memcpy(romImage + i * IMAGE_UNIT_BYTES, romImage + MB + i * BANK_BYTES + IMAGE_UNIT_BYTES,
                    IMAGE_UNIT_BYTES);
        std::memcpy(romImage + 0x80000 + i * IMAGE_UNIT_BYTES, romImage + MB + i * BANK_BYTES,
                    IMAGE_UNIT_BYTES);
    }
}
