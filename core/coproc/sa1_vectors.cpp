// The main CPU's NMI and IRQ vectors from the SA-1 ($2209 bits 4 and 6, $220C-$220F). The chip puts
// them on the data bus for every main-CPU read of $00:FFEA-$00:FFEB and $00:FFEE-$00:FFEF, not only
// for the vector fetch: programs read $00:FFEE to learn which vector the SA-1 gave. While a switch
// is on, the main read map's block $00:F000-$00:FFFF points at a copy of that ROM block holding the
// register values; the ROM image itself is never changed.
#include <cstring>

#include "core/coproc/sa1.h"
#include "core/coproc/sa1_state.h"
#include "core/cpu/cpu.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"

namespace {

constexpr int VECTOR_BLOCK = 0x00F; // $00:F000-$00:FFFF
constexpr uint32_t BLOCK_BYTES = 0x1000;
constexpr uint32_t NMI_VECTOR_OFFSET = 0xFEA; // within the block
constexpr uint32_t IRQ_VECTOR_OFFSET = 0xFEE;

uint8_t VectorBlockCopy[BLOCK_BYTES];
// The entry the copy stands in for; 0 while the block holds its own entry.
BlockEntry ReplacedEntry = 0;

BlockEntry CopyEntry() { return reinterpret_cast<BlockEntry>(VectorBlockCopy) - 0xF000; }

uint8_t Reg(uint16_t address) { return MemoryMap.RegisterShadow[address]; }

} // namespace

void KorSA1ApplyVectorSwitches()
{
    BlockEntry& entry = MemoryMap.ReadMap[VECTOR_BLOCK];
    if (ReplacedEntry && entry == CopyEntry()) entry = ReplacedEntry;
    ReplacedEntry = 0;
    const uint8_t switches = Reg(0x2209) & 0x50;
    if (EmuSettings.Sa1 && switches && entry >= MAP_TYPE_COUNT) {
        std::memcpy(VectorBlockCopy, HostByte(entry, 0xF000), BLOCK_BYTES);
        if (switches & 0x10) {
            VectorBlockCopy[NMI_VECTOR_OFFSET] = Reg(0x220C);
            VectorBlockCopy[NMI_VECTOR_OFFSET + 1] = Reg(0x220D);
        }
        if (switches & 0x40) {
            VectorBlockCopy[IRQ_VECTOR_OFFSET] = Reg(0x220E);
            VectorBlockCopy[IRQ_VECTOR_OFFSET + 1] = Reg(0x220F);
        }
        ReplacedEntry = entry;
        entry = CopyEntry();
    }
    KorForgetFetchWindow();
}
