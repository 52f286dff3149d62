// SuperFX buses: the register window as the main CPU reads and writes it, the GSU's ROM and RAM
// banks, and the cache bookkeeping.
//
// Hardware facts: ROM banks $40-$7F show the cartridge ROM linearly, 64 KB per bank; banks
// $00-$3F show it LoROM-shaped (each 32 KB twice), which the loader prepares as a 64 KB-per-bank
// copy at 2 MB. Banks $70-$73 are the cartridge RAM when the GSU fetches code. A CPU write of R15's
// high byte starts the GSU; reading SFR's high byte acknowledges its IRQ. The cache RAM at
// $3100-$32FF holds the code from CBR on in 32 lines of 16 bytes; the CPU's write of a line's last
// byte makes the line valid, and the GSU loads a line from its program bank when it first runs it.
// Simplifications: a line is loaded whole at its first fetch, and without the buses held.
#include "core/coproc/superfx.h"
#include "core/coproc/superfx_state.h"
#include "core/emulation.h"
#include "core/machine.h"

namespace {

constexpr uint32_t LOROM_COPY_OFFSET = 0x200000; // the 64 KB-per-bank copy of the first 2 MB

// The CPU cleared Go: the GSU stops where it is and its cache is emptied (CBR reads 0).
void StopFromCpu(GsuState& g, uint8_t* window)
{
    KorGsuFlushCache(g);
    window[GSU_CBR] = window[GSU_CBR + 1] = 0;
}

} // namespace

void KorGsuBuildBanks(GsuState& g)
{
    if (g.GsuRam) {
        const uint32_t ramBanks = g.GsuRamBankCount ? g.GsuRamBankCount : 1;
        for (uint32_t r = 0; r < GSU_MAX_RAM_BANKS; r++)
            g.GsuRamBanks[r] = g.GsuRam + (r % ramBanks) * GSU_BANK_BYTES;
    }
    if (!g.GsuRom) return;
    const uint32_t units = g.GsuRomUnits;         // 32 KB units, 1-64
    const uint32_t linearBanks = (units + 1) / 2; // 64 KB banks, 1-32
    for (uint32_t b = 0; b < 256; b++) {
        const uint32_t n = b & 0x7F;
        const uint32_t offset = (b & 0x40) ? (n % linearBanks) * GSU_BANK_BYTES
                                           : LOROM_COPY_OFFSET + (n % units) * GSU_BANK_BYTES;
        g.GsuRomBanks[b] = g.GsuRom + offset;
    }
}

uint8_t* KorGsuProgramBank(const GsuState& g, uint8_t bank)
{
    if (bank >= 0x70 && bank <= 0x73) return g.GsuRamBanks[bank & 3];
    return g.GsuRomBanks[bank];
}

void KorGsuFlushCache(GsuState& g)
{
    g.GsuCacheLines = 0;
    g.GsuCacheBase = 0;
    KorGsuForgetFetchLine(g);
}

uint8_t KorGsuFetchNewLine(GsuState& g, uint16_t address)
{
    const auto offset = static_cast<uint16_t>(address - g.GsuCacheBase);
    if (offset < GSU_CACHE_BYTES) {
        // CBR is a multiple of 16, so cache lines and address lines coincide.
        const uint32_t line = offset >> 4;
        uint8_t* cache = g.GsuWindow + GSU_CACHE_RAM + line * 16;
        if (!(g.GsuCacheLines >> line & 1)) {
            for (uint32_t i = 0; i < 16; i++)
                cache[i] = g.GsuProgBase[(address & 0xFFF0) + i];
            g.GsuCacheLines |= 1u << line;
        }
        g.GsuFetchLineBytes = cache;
    } else {
        g.GsuFetchLineBytes = g.GsuProgBase + (address & 0xFFF0);
    }
    g.GsuFetchLine = address >> 4;
    return g.GsuFetchLineBytes[address & 15];
}

void KorGsuAttachMemory(uint8_t* registers, uint8_t* ram, int ramBanks, uint8_t* rom)
{
    Gsu.GsuWindow = registers;
    Gsu.GsuRam = ram;
    Gsu.GsuRamBankCount = ramBanks < 1 ? 1 : ramBanks > GSU_MAX_RAM_BANKS ? GSU_MAX_RAM_BANKS : ramBanks;
    Gsu.GsuRom = rom;
    if (Gsu.GsuRomUnits == 0) Gsu.GsuRomUnits = 1;
    KorGsuBuildBanks(Gsu);
    KorGsuForgetScreen(Gsu);
}

void KorGsuSetRomBanks(int romBanks)
{
    // At most 2 MB reach the GSU; a ROM under 32 KB still has one unit.
    Gsu.GsuRomUnits = romBanks < 1 ? 1 : romBanks > 2 * GSU_MAX_ROM_BANKS ? 2 * GSU_MAX_ROM_BANKS : romBanks;
    KorGsuBuildBanks(Gsu);
}

void KorSuperFxWriteRegister(uint8_t value, uint16_t address)
{
    GsuState& g = Gsu;
    uint8_t* window = g.GsuWindow;
    if (!window || address < 0x3000 || address > 0x32FF) return;
    const uint32_t offset = address - 0x3000u;
    switch (offset) {
    case 0x1F: // R15 high byte: start at the new address
        window[offset] = value;
        window[GSU_SFR] |= SFR_GO;
        // A fresh start: nothing of an earlier program stays in the pipe.
        g.GsuPipe = GSU_OPCODE_NOP;
        KorRunGsu();
        return;
    case GSU_SFR:
        if ((window[GSU_SFR] ^ value) & SFR_GO) {
            window[GSU_SFR] = value;
            if (value & SFR_GO)
                KorRunGsu();
            else
                StopFromCpu(g, window);
        } else {
            window[GSU_SFR] = value;
        }
        return;
    case GSU_PBR:
    case GSU_ROMBR: window[offset] = value & 0x7F; return;
    case GSU_VCR: return;
    default:
        window[offset] = value;
        if (offset >= GSU_CACHE_RAM && (offset & 0xF) == 0xF)
            g.GsuCacheLines |= 1u << ((offset - GSU_CACHE_RAM) >> 4);
        return;
    }
}

uint8_t KorSuperFxReadRegister(uint16_t address)
{
    uint8_t* window = Gsu.GsuWindow;
    if (!window || address < 0x3000 || address > 0x32FF) return 0x30;
    const uint32_t offset = address - 0x3000u;
    const uint8_t value = window[offset];
    if (offset == GSU_SFR) {
        // Programs poll SFR for the Go flag: the idle-loop skip may treat this as a wait.
        CPU.IdleLoopAddress = CPU.OpcodeStartPC;
    } else if (offset == GSU_SFR + 1) {
        window[offset] = value & 0x7F;
        KorLowerIrq(IRQ_SOURCE_SUPERFX);
    }
    return value;
}
