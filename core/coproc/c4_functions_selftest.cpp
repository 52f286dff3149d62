// The Cx4's self-test functions at page $0E (fullsnes, "Capcom CX4 - Functions"), high-level: each
// does what its name documents, on R0-R15 and the data RAM of the window.
//
// Left open by the documentation, and chosen here:
// - Sums are 24 bits (the width of R0), of bytes taken as unsigned.
// - test_square: R1 takes the upper and R2 the lower 24 bits of the 48-bit product, signed as the
//   chip's only multiplier (smul) is.
// - test_immediate_register stores each constant low byte first, the chip's byte order.
// - test_3K_rom_chksum sums the 3072 bytes of the data ROM; the design's command window gives its
//   result as $36 $43 $05 at $7F80-$7F82, R0 = $054336, which the computed tables reach.
#include "core/coproc/c4.h"
#include "core/coproc/c4_functions.h"
#include "core/memory/memory_map.h"

namespace {

constexpr uint32_t MASK24 = 0xFFFFFF;
constexpr uint32_t RAM_CHECKSUM_BYTES = 0x800;
constexpr uint32_t DATA_ROM_ENTRIES = 1024;

uint8_t* Ram() { return MemoryMap.RegisterShadow + C4_RAM_START; }

void SetR(uint32_t index, uint32_t value)
{
    uint8_t* r = MemoryMap.RegisterShadow + C4_REGISTERS + 3 * index;
    r[0] = value & 0xFF;
    r[1] = (value >> 8) & 0xFF;
    r[2] = (value >> 16) & 0xFF;
}

uint32_t GetR(uint32_t index)
{
    const uint8_t* r = MemoryMap.RegisterShadow + C4_REGISTERS + 3 * index;
    return r[0] | r[1] << 8 | r[2] << 16;
}

int64_t Signed24(uint32_t value) { return value & 0x800000 ? int64_t(value) - 0x1000000 : int64_t(value); }

} // namespace

// test_set_r0_to_0Nh sits at word 4 x N.
void KorC4SetR0ToWordNumber(uint8_t word) { SetR(0, word / 4u); }

void KorC4RamChecksum2K(uint8_t)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < RAM_CHECKSUM_BYTES; i++)
        sum += Ram()[i];
    SetR(0, sum & MASK24);
}

void KorC4Square(uint8_t)
{
    const int64_t x = Signed24(GetR(0));
    const uint64_t product = static_cast<uint64_t>(x * x);
    SetR(1, static_cast<uint32_t>(product >> 24) & MASK24);
    SetR(2, static_cast<uint32_t>(product) & MASK24);
}

void KorC4ImmediateRegisters(uint8_t)
{
    for (uint32_t k = 0; k < 16; k++) {
        const uint32_t value = KorC4Constant(k);
        for (uint32_t b = 0; b < 3; b++)
            Ram()[3 * k + b] = static_cast<uint8_t>(value >> (8 * b));
    }
}

uint32_t KorC4DataRomByteSum()
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < DATA_ROM_ENTRIES; i++) {
        const uint32_t entry = KorC4DataRom(i);
        sum += (entry & 0xFF) + ((entry >> 8) & 0xFF) + (entry >> 16);
    }
    return sum & MASK24;
}

void KorC4DataRomChecksum(uint8_t) { SetR(0, KorC4DataRomByteSum()); }
