// The SuperFX (GSU) working state and the pieces its files share.
//
// The main CPU sees the GSU through a 768-byte register window ($3000-$32FF of the register
// shadow); the GSU works on its own copy (`GsuState`) while it runs and writes the visible part back
// when the run ends. Flags and the prefix bits (ALT1, ALT2, B) are kept unpacked while it runs and
// folded into SFR on the way out.
#pragma once
#include <array>
#include <cstdint>

// Offsets within the register window ($3000 = 0).
enum : uint32_t {
    GSU_WINDOW_BYTES = 0x300,
    GSU_SFR = 0x30,
    GSU_BRAMR = 0x33,
    GSU_PBR = 0x34,
    GSU_ROMBR = 0x36,
    GSU_CFGR = 0x37,
    GSU_SCBR = 0x38,
    GSU_CLSR = 0x39,
    GSU_SCMR = 0x3A,
    GSU_VCR = 0x3B,
    GSU_RAMBR = 0x3C,
    GSU_CBR = 0x3E,
    GSU_CACHE_RAM = 0x100,
};

// Status/flag register (SFR) bits.
enum : uint16_t {
    SFR_ZERO = 0x0002,
    SFR_CARRY = 0x0004,
    SFR_SIGN = 0x0008,
    SFR_OVERFLOW = 0x0010,
    SFR_GO = 0x0020,
    SFR_ALT1 = 0x0100,
    SFR_ALT2 = 0x0200,
    SFR_WITH = 0x1000,
    SFR_IRQ = 0x8000,
};

// Plot option register (POR) bits, set by CMODE.
enum : uint8_t {
    POR_PLOT_COLOUR_ZERO = 0x01,
    POR_DITHER = 0x02,
    POR_HIGH_NIBBLE = 0x04,
    POR_FREEZE_HIGH_NIBBLE = 0x08,
    POR_SPRITE_LAYOUT = 0x10,
};

// Screen mode register (SCMR) bits.
enum : uint8_t {
    SCMR_COLOUR_MODE = 0x03,
    SCMR_HEIGHT_LOW = 0x04,
    SCMR_RAM_ACCESS = 0x08,
    SCMR_ROM_ACCESS = 0x10,
    SCMR_HEIGHT_HIGH = 0x20,
};

constexpr uint8_t CFGR_IRQ_MASKED = 0x80;
constexpr uint8_t GSU_OPCODE_NOP = 0x01;
constexpr uint32_t GSU_CACHE_BYTES = 512;
constexpr uint32_t GSU_BANK_BYTES = 0x10000;
constexpr int GSU_MAX_ROM_BANKS = 32; // 64 KB banks: 2 MB of ROM
constexpr int GSU_MAX_RAM_BANKS = 4;
constexpr uint32_t GSU_NO_FETCH_LINE = 0xFFFFFFFF;

struct GsuState;
// PLOT for one colour mode and set of POR options; it ends the instruction itself.
using GsuPlotRoutine = void (*)(GsuState&);
// `count` PLOTs in a row, as a loop made of PLOTs and NOPs runs them (R15 and the prefixes untouched).
using GsuPlotRunRoutine = void (*)(GsuState&, uint32_t count);
using GsuReadPixelRoutine = uint8_t (*)(const GsuState&, uint32_t x, uint32_t y);

// Pixel x of a line: its character column's byte offset and its bit, in both bytes of a word.
struct GsuPixelColumn {
    uint32_t Offset;
    uint32_t Mask;
};

struct GsuState {
    uint16_t GsuReg[16];     // R15 is the program counter
    uint8_t GsuColour;       // COLR
    uint8_t GsuPlotOption;   // POR
    uint16_t GsuStatus;      // SFR; its Z, CY, S, OV, ALT1, ALT2 and B bits are only current after a run
    uint8_t GsuProgBank;     // PBR
    uint8_t GsuRomBank;      // ROMBR
    uint8_t GsuRamBank;      // RAMBR
    uint16_t GsuCacheBase;   // CBR
    uint32_t GsuCacheLines;  // one valid bit per 16-byte line of the cache RAM
    uint16_t GsuLastRamAddr; // for SBK
    // The prefix state every ordinary instruction clears at its end, kept together so that the
    // clearing is one store: the opcode table's ALT part (SFR's ALT bits << 8), TO and FROM.
    alignas(4) uint16_t GsuAltIndex;
    uint8_t GsuDest, GsuSource;
    uint8_t GsuWith;      // SFR's B flag (WITH seen)
    uint8_t GsuRomBuffer; // the byte at ROMBR:R14
    uint8_t GsuPipe;      // the prefetched instruction byte
    uint16_t GsuSign;     // bit 15 is S
    uint16_t GsuZero;     // Z is set while this is 0
    uint8_t GsuCarry, GsuOverflow;
    int32_t GsuRunBudget;    // instructions left in this run
    int32_t GsuUnusedBudget; // what was left of the run when STOP ended it

    // Bank tables: host pointers to the start of each 64 KB bank.
    uint8_t* GsuRamBanks[GSU_MAX_RAM_BANKS];
    uint8_t* GsuRomBanks[256];

    // Screen geometry, rebuilt from SCMR, SCBR and POR when they change.
    uint32_t GsuScreenHeight;      // 128, 160, 192 or 256 lines
    uint32_t GsuColourMode;        // SCMR bits 0-1
    uint32_t GsuScreenBase;        // byte offset of the screen in the RAM
    uint32_t GsuGeometryKey;       // what the tables below were built from
    uint8_t* GsuLine[256];         // line y's bytes in character column 0
    GsuPixelColumn GsuColumn[256]; // where pixel x lies from there
    GsuPlotRoutine GsuPlot;        // for the colour mode and POR's dither and colour-0 options
    GsuPlotRunRoutine GsuPlotRun;  // the same, several pixels
    GsuReadPixelRoutine GsuReadPixel;

    // Copies of the window's configuration, taken when a run starts.
    uint8_t GsuConfig;       // CFGR
    uint8_t GsuScreenMode;   // SCMR
    uint8_t GsuScreenBaseKb; // SCBR

    // What the cartridge attached (not saved: rebuilt at reset).
    uint8_t* GsuWindow; // register window $3000-$32FF
    uint8_t* GsuRam;
    uint32_t GsuRamBankCount;
    uint8_t* GsuRom;
    uint32_t GsuRomUnits; // 32 KB units of the cartridge ROM, 1-64
    uint8_t* GsuProgBase; // bank of PBR, for fetching
    // The 16-byte code line fetched last (address >> 4) and where its bytes are.
    uint32_t GsuFetchLine;
    const uint8_t* GsuFetchLineBytes;
};

extern GsuState Gsu;

// Banks (superfx_bus.cpp).
void KorGsuBuildBanks(GsuState& g);
uint8_t* KorGsuProgramBank(const GsuState& g, uint8_t bank);
inline uint8_t* KorGsuRamBase(const GsuState& g) { return g.GsuRamBanks[g.GsuRamBank & 3]; }
// Code fetch. The 512 bytes from CBR come from the cache RAM ($3100-$32FF: CBR + n is byte n);
// a line not yet valid is first loaded from the program bank. Fetches stay on one 16-byte line
// most of the time: its host pointer is kept until R15 leaves it.
[[gnu::cold, gnu::noinline]] uint8_t KorGsuFetchNewLine(GsuState& g, uint16_t address);
inline uint8_t KorGsuFetch(GsuState& g, uint16_t address)
{
    const uint32_t at = address;
    if (at >> 4 == g.GsuFetchLine) [[likely]]
        return g.GsuFetchLineBytes[at & 15];
    return KorGsuFetchNewLine(g, address);
}
// The fetch line must be looked up again (the cache, CBR or the program bank changed).
inline void KorGsuForgetFetchLine(GsuState& g) { g.GsuFetchLine = GSU_NO_FETCH_LINE; }
// Whether the byte at `address` is a valid line of the cache: the GSU runs it without the buses.
inline bool KorGsuCached(const GsuState& g, uint16_t address)
{
    const auto offset = static_cast<uint16_t>(address - g.GsuCacheBase);
    return offset < GSU_CACHE_BYTES && (g.GsuCacheLines >> (offset >> 4) & 1);
}
// The program byte at `address` as a fetch would see it, without loading a cache line: false when
// it lies in a line not yet loaded, or outside the cache in RAM, which PLOT may be rewriting.
inline bool KorGsuPeek(const GsuState& g, uint16_t address, uint8_t& byte)
{
    const auto offset = static_cast<uint16_t>(address - g.GsuCacheBase);
    if (offset < GSU_CACHE_BYTES) {
        if (!(g.GsuCacheLines >> (offset >> 4) & 1)) return false;
        byte = g.GsuWindow[GSU_CACHE_RAM + offset];
        return true;
    }
    if (g.GsuProgBank >= 0x70 && g.GsuProgBank <= 0x73) return false;
    byte = g.GsuProgBase[address];
    return true;
}
inline void KorGsuReloadRomBuffer(GsuState& g) { g.GsuRomBuffer = g.GsuRomBanks[g.GsuRomBank][g.GsuReg[14]]; }
void KorGsuFlushCache(GsuState& g);

// The end of an instruction that is not a prefix: the prefixes are cleared.
inline void KorGsuEndInstruction(GsuState& g)
{
    g.GsuAltIndex = 0;
    g.GsuDest = 0;
    g.GsuSource = 0;
    g.GsuWith = 0;
}
// The same with R15 stepped past the instruction.
inline void KorGsuFinishNoWrite(GsuState& g)
{
    g.GsuReg[15]++;
    KorGsuEndInstruction(g);
}

// Screen geometry and the plotter (superfx_plot.cpp): the tables are rebuilt only when SCMR, SCBR,
// POR's layout bit or the RAM size changed since they were built, or after they were forgotten.
void KorGsuBuildScreen(GsuState& g);
constexpr uint32_t GSU_NO_GEOMETRY = 0xFFFFFFFF;
inline void KorGsuForgetScreen(GsuState& g) { g.GsuGeometryKey = GSU_NO_GEOMETRY; }

// One instruction, by SFR's ALT bits and the opcode (superfx_opcodes.cpp).
using GsuHandler = void (*)(GsuState&);
extern const std::array<GsuHandler, 4 * 256> GsuOpcodeTable;

constexpr uint8_t GSU_OPCODE_PLOT = 0x4C;

// Runs at most `instructions` instructions (superfx.cpp); returns how many ran.
int32_t KorGsuExecute(GsuState& g, int32_t instructions);
