// The OBC1: a window onto a sprite table kept in its battery RAM.
//
// Hardware: $7FF5 bit 0 picks the table (0: $7C00, 1: $7800; $220 bytes, the layout of OAM),
// $7FF6 the sprite (0-127). $7FF0-$7FF3 are that sprite's four bytes of the 512-byte part;
// writing $7FF4 puts its bits 1-0 into the sprite's two bits of the 32-byte part (byte $200 +
// index/4, bits (index AND 3) x 2), and reading it gives that whole byte. Every other address of
// $6000-$7FFF is plain battery RAM.
//
// Simplifications: the port bytes are kept in battery RAM at $7FF0-$7FF4 and refreshed after every
// write, so that reads (and DMA from the table) take the plain memory path. $7FF7 is only stored.
#include "core/coproc/obc1.h"

#include "core/memory/memory_map.h"

namespace {

constexpr uint16_t WINDOW_START = 0x6000;
constexpr uint16_t RAM_MASK = 0x1FFF;
constexpr uint16_t PORT_SPRITE_BYTES = 0x7FF0;
constexpr uint16_t PORT_HIGH_BITS = 0x7FF4;
constexpr uint16_t PORT_BASE = 0x7FF5;
constexpr uint16_t PORT_INDEX = 0x7FF6;

uint8_t* Ram() { return MemoryMap.BatteryRam; }
uint8_t& RamAt(uint16_t address) { return Ram()[(address - WINDOW_START) & RAM_MASK]; }

uint16_t TableStart() { return (RamAt(PORT_BASE) & 1) ? 0x7800 : 0x7C00; }
uint8_t Index() { return RamAt(PORT_INDEX) & 0x7F; }
uint16_t SpriteByteAddress(int n) { return static_cast<uint16_t>(TableStart() + Index() * 4 + n); }
uint16_t HighBitsAddress() { return static_cast<uint16_t>(TableStart() + 0x200 + Index() / 4); }

} // namespace

void KorObc1RefreshPorts()
{
    for (int n = 0; n < 4; n++)
        RamAt(static_cast<uint16_t>(PORT_SPRITE_BYTES + n)) = RamAt(SpriteByteAddress(n));
    RamAt(PORT_HIGH_BITS) = RamAt(HighBitsAddress());
}

void KorObc1Map()
{
    const BlockEntry window = reinterpret_cast<BlockEntry>(MemoryMap.BatteryRam) - WINDOW_START;
    for (int bank = 0; bank < 0x100; bank++) {
        if ((bank & 0x7F) >= 0x40) continue;
        for (int block = bank * 16 + 6; block <= bank * 16 + 7; block++) {
            MemoryMap.ReadMap[block] = window;
            MemoryMap.WriteMap[block] = MAP_DSP;
            MemoryMap.AccessCost[block] = 8;
            MemoryMap.BlockHoldsRam[block] = true;
            MemoryMap.BlockHoldsRom[block] = false;
        }
    }
    KorObc1RefreshPorts();
}

uint8_t KorObc1Read(uint16_t address) { return RamAt(address); }

bool KorObc1Write(uint8_t value, uint16_t address)
{
    if (address >= PORT_SPRITE_BYTES && address < PORT_HIGH_BITS) {
        RamAt(SpriteByteAddress(address - PORT_SPRITE_BYTES)) = value;
    } else if (address == PORT_HIGH_BITS) {
        uint8_t& bits = RamAt(HighBitsAddress());
        const int shift = (Index() & 3) * 2;
        bits = static_cast<uint8_t>((bits & ~(3 << shift)) | (value & 3) << shift);
    } else {
        RamAt(address) = value;
    }
    KorObc1RefreshPorts();
    return true;
}
