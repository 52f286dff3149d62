// Putting the 32 KB units of dumps made in another order back into the order the cartridge has:
// interleaved dumps, GD24 dumps, de-interleaved extended HiROM, and the two images known to be
// stored rotated.
#pragma once
#include <cstdint>
#include <vector>

constexpr uint32_t IMAGE_UNIT_BYTES = 0x8000;

// Entry x names the source unit whose data ends at unit x.
using UnitOrder = std::vector<int>;

// An interleaved dump of n 64 KB banks: the upper halves come first.
UnitOrder InterleavedOrder(int bankCount);
// A GD24 copier dump over `unitCount` units: unit bits 1-2 and 3-4 exchanged.
UnitOrder Gd24Order(int unitCount);
// A 6 MB extended HiROM dump, interleaved in its first 2 MB and in the 4 MB after them.
UnitOrder ExtendedHiRomOrder();
// Reorders the units of romImage in place with one temporary unit. Entries that name a unit
// outside the table are left where they are. False (image unchanged) when the temporary unit
// cannot be allocated.
bool ApplyUnitOrder(uint8_t* romImage, UnitOrder order);

// A 5 MB image whose last megabyte belongs in front: the first 5 MB move up by 1 MB and the
// megabyte that then lies beyond 5 MB goes to the front.
void RotateFiveMegabyteImage(uint8_t* romImage);
// A 1 MB HiROM-ordered dump of a LoROM game: each 64 KB bank gives its upper half to the first
// 512 KB and its lower half to the second.
void ReorderHiRomDumpAsLoRom(uint8_t* romImage);
