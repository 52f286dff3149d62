// The sprite memory port. OAM is 512 bytes of four-byte sprite records (X, Y, tile, attributes)
// followed by a 32-byte table of two bits per sprite (X bit 8, size). $2102/$2103 set the word
// address (0-271; 256-271 reach the high table), $2104 writes a word a byte at a time, $2138 reads.
// Each write that changes a byte is decoded at once into the sprite records the renderer draws.
// Simplifications: bytes are stored as they are written (no word buffer); writes at word addresses
// 272 and above are dropped, reads there see the high table mirrored.
#include "core/memory/memory_map.h"
#include "core/picture/ppu.h"
#include "core/picture/ppu_ports.h"

namespace {

constexpr uint16_t OAM_WORDS = 272;
constexpr uint16_t OAM_HIGH_TABLE_WORD = 256;
constexpr uint32_t OAM_LOW_TABLE_BYTES = 512;

void DecodeHighTableByte(uint32_t byteIndex, uint8_t value)
{
    const int first = 4 * (byteIndex & 31);
    for (int j = 0; j < 4; j++) {
        SpriteEntry& sprite = PPU.Sprites[first + j];
        const bool xHigh = value & (1 << (2 * j));
        sprite.X = static_cast<int16_t>((sprite.X & 0xFF) | (xHigh ? 0xFF00 : 0));
        sprite.Large = (value >> (2 * j + 1)) & 1;
    }
}

void DecodeLowTableByte(bool secondByte, uint8_t value)
{
    SpriteEntry& sprite = PPU.Sprites[PPU.OamAddr / 2];
    const bool evenWord = (PPU.OamAddr & 1) == 0;
    if (!secondByte) {
        if (evenWord)
            sprite.X = static_cast<int16_t>((sprite.X & 0xFF00) | value);
        else
            sprite.Tile = static_cast<uint16_t>((sprite.Tile & 0x100) | value);
    } else if (evenWord) {
        sprite.Y = value;
    } else {
        sprite.Tile = static_cast<uint16_t>((sprite.Tile & 0xFF) | (value & 1) << 8);
        sprite.Palette = (value >> 1) & 7;
        sprite.Pri = (value >> 4) & 3;
        sprite.FlipH = (value >> 6) & 1;
        sprite.FlipV = value >> 7;
    }
}

} // namespace

void KorWriteOam(uint8_t value)
{
    if (PPU.OamAddr < OAM_WORDS) {
        const bool secondByte = PPU.OamWriteLatch & 1;
        const uint32_t index = PPU.OamAddr * 2u + (secondByte ? 1 : 0);
        if (value != PPU.Oam[index]) {
            KorFlushIfPending();
            PPU.Oam[index] = value;
            Render.SpriteListDirty = 1;
            if (PPU.OamAddr >= OAM_HIGH_TABLE_WORD)
                DecodeHighTableByte(index, value);
            else
                DecodeLowTableByte(secondByte, value);
        }
        PPU.OamWriteLatch ^= 1;
        if (secondByte) PPU.OamAddr++;
    }
    MemoryMap.RegisterShadow[0x2104] = value;
}

uint8_t KorReadOam()
{
    // Word addresses 256-511 all reach the 32-byte high table.
    const auto byteAt = [](uint32_t index) {
        return index < OAM_LOW_TABLE_BYTES ? PPU.Oam[index] : PPU.Oam[OAM_LOW_TABLE_BYTES + (index & 31)];
    };
    uint8_t value;
    if (PPU.OamReadHigh) {
        value = byteAt(PPU.OamAddr * 2u + 1);
        PPU.OamAddr++;
        if (PPU.OamAddr >= OAM_WORDS) PPU.OamAddr = 0;
    } else {
        value = byteAt(PPU.OamAddr * 2u);
    }
    PPU.OamReadHigh = !PPU.OamReadHigh;
    return value;
}
