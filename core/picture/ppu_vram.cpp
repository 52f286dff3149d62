// The VRAM port: $2116/$2117 set the word address, $2118/$2119 write the low and high byte,
// $2139/$213A read them. The address steps by 1, 32 or 128 words after the low or the high byte
// ($2115 bit 7), and can be remapped so that bit-plane data lands in tile order. Reads come from a
// read-ahead register: an address write fills it from the new address; a read that steps the address
// refills it from the old address before stepping (so after an address change the first word comes
// twice); data writes leave it alone. Simplification: the register names its word and the byte is
// taken from VRAM when read, so a write to that word in between shows.
// Writes mark the converted tiles of all three depths stale and never flush the renderer: lines
// already passed but not yet drawn see the new contents.
#include "core/memory/memory_map.h"
#include "core/picture/ppu.h"
#include "core/picture/ppu_ports.h"
#include "core/picture/tile_cache.h"

namespace {

void WriteVramByte(uint8_t value, uint32_t oddByte)
{
    const uint32_t byteAddress = (KorRemapVramAddress(PPU.VramAddr) * 2u + oddByte) & 0xFFFF;
    MemoryMap.VideoRam[byteAddress] = value;
    TileCaches.Valid[TILES_2BPP][byteAddress >> 4] = TILE_STALE;
    TileCaches.Valid[TILES_4BPP][byteAddress >> 5] = TILE_STALE;
    TileCaches.Valid[TILES_8BPP][byteAddress >> 6] = TILE_STALE;
}

} // namespace

uint16_t KorRemapVramAddress(uint16_t word)
{
    if (!PPU.VramRemapCount) return word;
    const uint32_t mask = PPU.VramRemapMask;
    const uint32_t rows = word & mask;
    return static_cast<uint16_t>((word & ~mask) + (rows >> (PPU.VramRemapShift & 7)) +
                                 ((rows & (PPU.VramRemapCount - 1u)) << 3));
}

void KorWriteVramLow(uint8_t value)
{
    WriteVramByte(value, 0);
    if (!PPU.VramIncOnHigh) PPU.VramAddr = static_cast<uint16_t>(PPU.VramAddr + PPU.VramStep);
}

void KorWriteVramHigh(uint8_t value)
{
    WriteVramByte(value, 1);
    if (PPU.VramIncOnHigh) PPU.VramAddr = static_cast<uint16_t>(PPU.VramAddr + PPU.VramStep);
}

void KorWriteVramRun(const uint8_t* bytes, uint32_t count, uint32_t firstOddByte, bool alternate)
{
    uint32_t odd = firstOddByte;
    for (uint32_t i = 0; i < count; i++) {
        WriteVramByte(bytes[i], odd);
        if (odd == PPU.VramIncOnHigh) PPU.VramAddr = static_cast<uint16_t>(PPU.VramAddr + PPU.VramStep);
        if (alternate) odd ^= 1;
    }
}

uint8_t KorReadVram(bool highByte)
{
    const uint32_t word = Render.VramPrefetchWord;
    const uint8_t value = MemoryMap.VideoRam[(word * 2 + (highByte ? 1 : 0)) & 0xFFFF];
    if (highByte == (PPU.VramIncOnHigh != 0)) {
        Render.VramPrefetchWord = KorRemapVramAddress(PPU.VramAddr);
        PPU.VramAddr = static_cast<uint16_t>(PPU.VramAddr + PPU.VramStep);
    }
    return value;
}
