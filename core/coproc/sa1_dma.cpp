// The SA-1's DMA (ROM, BW-RAM or I-RAM to I-RAM or BW-RAM) and its character conversions: type 1
// turns a BW-RAM bitmap into planar tiles that the main CPU's DMA moves to VRAM; type 2 turns rows
// written to $2240-$224F into planar 8-bit tiles in I-RAM.
//
// Type 2 at 2, 4 or 8 bits per pixel: every 8 rows (4 writes of 16 pixels) make one character, in
// the picture's planar format (bit pairs of the pixel in 16-byte groups, row r at bytes 2r and
// 2r + 1 of each group), written to I-RAM at the destination and, for the next 8 rows, one
// character further on; the pixel bytes' bits above the depth are ignored.
//
// Simplifications: DMA completes at once. Every copy is bounded by the host buffers it touches.
#include <cstring>

#include "core/coproc/sa1.h"
#include "core/coproc/sa1_state.h"
#include "core/memory/memory_map.h"

namespace {

constexpr uint32_t IRAM_OFFSET = 0x3000;
constexpr uint32_t IRAM_BYTES = 0x800;
constexpr uint32_t SCRATCH_BYTES = 0x10000;
constexpr uint32_t BitsPerPixel[4] = {8, 4, 2, 2}; // by $2231 bits 0-1

uint8_t& Reg(uint16_t address) { return MemoryMap.RegisterShadow[address]; }

// Bytes of host memory from p to the end of the buffer holding it (0 when it is in none).
uint32_t BytesLeftFrom(const uint8_t* p)
{
    struct Buffer {
        const uint8_t* Base;
        uint32_t Bytes;
    };
    const Buffer buffers[] = {
        {MemoryMap.RomImage, ROM_IMAGE_BYTES},     {MemoryMap.RegisterShadow, REGISTER_SHADOW_BYTES},
        {MemoryMap.BatteryRam, BATTERY_RAM_BYTES}, {MemoryMap.WorkRam, WORK_RAM_BYTES},
        {MemoryMap.SpareArea, SPARE_AREA_BYTES},
    };
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    for (const Buffer& b : buffers) {
        const uintptr_t low = reinterpret_cast<uintptr_t>(b.Base);
        if (b.Base && address >= low && address < low + b.Bytes)
            return static_cast<uint32_t>(low + b.Bytes - address);
    }
    return 0;
}

// Planar tile byte `within` (0 to 8 x depth x 2 - 1) of the 8x8 character whose top-left pixel is
// `firstPixel` of a bitmap `lineWidth` pixels wide, packed at `bitsPerPixel` in BW-RAM from `base`.
uint8_t PlanarByte(uint32_t base, uint32_t firstPixel, uint32_t lineWidth, uint32_t bitsPerPixel,
                   uint32_t within)
{
    const uint32_t row = (within & 15) >> 1;
    const uint32_t plane = ((within >> 4) << 1) | (within & 1);
    uint8_t out = 0;
    for (uint32_t column = 0; column < 8; column++) {
        const uint32_t pixel = firstPixel + row * lineWidth + column;
        const uint32_t bitOffset = pixel * bitsPerPixel;
        const uint8_t packed = MemoryMap.BatteryRam[(base + (bitOffset >> 3)) & (BATTERY_RAM_BYTES - 1)];
        const uint32_t value = (packed >> (bitOffset & 7)) & ((1u << bitsPerPixel) - 1);
        out = static_cast<uint8_t>(out | (((value >> plane) & 1) << (7 - column)));
    }
    return out;
}

} // namespace

void KorSA1RunDma()
{
    const uint8_t control = Reg(0x2230);
    const uint32_t source = Reg(0x2232) | (Reg(0x2233) << 8) | (Reg(0x2234) << 16);
    const uint32_t destination = Reg(0x2235) | (Reg(0x2236) << 8) | (Reg(0x2237) << 16);
    uint32_t length = Reg(0x2238) | (Reg(0x2239) << 8);
    const uint32_t bwRamMask = MemoryMap.BatteryRamMask;

    const uint8_t* from;
    switch (control & 3) {
    case 0: {
        const BlockEntry entry = SA1.ReadMap[BlockOf(source)];
        from = entry >= MAP_TYPE_COUNT ? HostByte(entry, source) : MemoryMap.RomImage + (source & 0xFFFF);
        break;
    }
    case 1:
        from = MemoryMap.BatteryRam + (source & bwRamMask);
        length &= bwRamMask;
        break;
    default:
        from = MemoryMap.RegisterShadow + IRAM_OFFSET + (source & 0x3FF);
        length &= 0x3FF;
        break;
    }
    uint8_t* to;
    if (control & 4) {
        to = MemoryMap.BatteryRam + (destination & bwRamMask);
        length &= bwRamMask;
    } else {
        to = MemoryMap.RegisterShadow + IRAM_OFFSET + (destination & 0x3FF);
        length &= 0x3FF;
    }
    const uint32_t sourceLeft = BytesLeftFrom(from);
    const uint32_t destinationLeft = BytesLeftFrom(to);
    if (length > sourceLeft) length = sourceLeft;
    if (length > destinationLeft) length = destinationLeft;
    std::memmove(to, from, length);

    Reg(0x2301) |= 0x20;
    if (Reg(0x220A) & 0x20) KorSA1RaiseSource(SA1_SOURCE_DMA);
}

void KorSA1ConvertBrf()
{
    const uint32_t bits = BitsPerPixel[Reg(0x2231) & 3];
    const uint32_t tileBytes = 8 * bits;
    const bool secondHalf = SA1.Sa1ConvertState == 0; // rows 4-7 just completed
    const uint8_t* rows = MemoryMap.RomImage + SA1_SCRATCH_OFFSET + (secondHalf ? 64 : 0);
    const uint32_t tileStart = (Reg(0x2235) | (Reg(0x2236) << 8)) + (secondHalf ? tileBytes : 0);
    uint8_t tile[64] = {};
    for (uint32_t r = 0; r < 8; r++) {
        for (uint32_t c = 0; c < 8; c++) {
            const uint8_t pixel = rows[r * 8 + c];
            for (uint32_t k = 0; k < bits; k++)
                if (pixel & (1 << k))
                    tile[2 * r + (k & 1) + 16 * (k >> 1)] |= static_cast<uint8_t>(0x80 >> c);
        }
    }
    // The tile wraps within the 2 KB of I-RAM.
    for (uint32_t i = 0; i < tileBytes; i++)
        MemoryMap.RegisterShadow[IRAM_OFFSET + ((tileStart + i) & (IRAM_BYTES - 1))] = tile[i];
}

const uint8_t* KorSA1ConvertedTiles(uint8_t bank, uint16_t address, uint32_t byteCount)
{
    if (!SA1.Sa1ConvertState) return nullptr;
    const uint8_t settings = Reg(0x2231);
    const uint32_t bits = BitsPerPixel[settings & 3];
    const uint32_t charactersPerLine = 1u << ((settings >> 2) & 7);
    const uint32_t tileBytes = 8 * bits;
    // The bitmap starts at the SA-1 DMA source; the main CPU's address selects the tile byte.
    const uint32_t base = (Reg(0x2232) | (Reg(0x2233) << 8) | (Reg(0x2234) << 16)) & (BATTERY_RAM_BYTES - 1);
    const uint32_t requested =
        ((static_cast<uint32_t>(bank & 0x0F) << 16) | address) & (BATTERY_RAM_BYTES - 1);
    const uint32_t start = (requested - base) & (BATTERY_RAM_BYTES - 1);
    if (byteCount > SCRATCH_BYTES) byteCount = SCRATCH_BYTES;
    uint8_t* out = MemoryMap.RomImage + SA1_SCRATCH_OFFSET;
    const uint32_t lineWidth = charactersPerLine * 8;
    for (uint32_t i = 0; i < byteCount; i++) {
        const uint32_t position = start + i;
        const uint32_t character = position / tileBytes;
        const uint32_t firstPixel =
            (character / charactersPerLine) * 8 * lineWidth + (character % charactersPerLine) * 8;
        out[i] = PlanarByte(base, firstPixel, lineWidth, bits, position % tileBytes);
    }
    return out;
}
