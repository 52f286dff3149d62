// The NEC uPD77C25 (DSP-1..4) and uPD96050 (ST010/ST011) running their own program: the
// registers, the interpreter and the 65c816's view of the status and data registers.
#pragma once
#include <cstdint>

enum class NecModel : uint8_t {
    Upd77C25, // 2048 x 24-bit program, 1024 x 16-bit data ROM, 256 words of RAM, 4-level stack
    Upd96050, // 16384 x 24-bit program, 2048 x 16-bit data ROM, 2048 words of RAM, 8-level stack
};

// One accumulator's flags, unpacked.
struct NecFlags {
    uint8_t S0, S1, C, Z, Ov0, Ov1;
};

// Status register bits.
constexpr uint16_t NEC_SR_RQM = 0x8000;
constexpr uint16_t NEC_SR_USF1 = 0x4000;
constexpr uint16_t NEC_SR_USF0 = 0x2000;
constexpr uint16_t NEC_SR_DRS = 0x1000;
constexpr uint16_t NEC_SR_DRC = 0x0400; // 1: 8-bit data register transfers
constexpr uint16_t NEC_SR_WRITABLE = 0x6F83;

constexpr int NEC_PROGRAM_WORDS_MAX = 16384;
constexpr int NEC_DATA_ROM_WORDS_MAX = 2048;
constexpr int NEC_RAM_WORDS_MAX = 2048;
constexpr int NEC_STACK_LEVELS_MAX = 8;

// Everything the program changes; carried whole by freeze files.
struct NecRegisters {
    uint16_t Pc, Rp, Dp;
    uint16_t Stack[NEC_STACK_LEVELS_MAX];
    uint8_t StackDepth; // levels in use, 0..levels of the model
    uint16_t K, L, A, B, Tr, Trb, Sr, Dr, So;
    NecFlags FlagA, FlagB;
    uint16_t Ram[NEC_RAM_WORDS_MAX];
};

struct NecChipRecord {
    bool Active; // a program is loaded and the chip answers the ports
    NecModel Model;
    uint32_t PcMask, RpMask, DpMask, StackLevels;
    uint32_t MasterCyclesPerTenInstructions; // the chip's clock against the 21.477 MHz master clock
    uint32_t Program[NEC_PROGRAM_WORDS_MAX];
    uint16_t DataRom[NEC_DATA_ROM_WORDS_MAX];
    NecRegisters Regs;
    // Where the chip's time stood when it last ran: a line number (CpuDispatch.LinesRun) and the
    // master cycle within it. Not stored: a loaded position starts the count again.
    uint32_t SyncLine;
    int32_t SyncCycle;
    uint32_t TimeLeftTenths; // master cycles x 10 not yet spent on a whole instruction
};
extern NecChipRecord NecChip;

// Installs a program (24-bit words) and data ROM for `model`, clears the registers as a reset does,
// and activates the chip. Counts beyond the model's sizes are cut; missing words read as 0.
void KorNecInstall(NecModel model, const uint32_t* program, int programWords, const uint16_t* dataRom,
                   int dataRomWords, uint32_t masterCyclesPerTenInstructions);
void KorNecDeactivate();
// The chip's reset pin: PC, flags, SR and RP as the datasheet says; RAM and other registers kept.
void KorNecReset();
// Runs up to `instructions` instructions; stops early when the chip waits on a jump to itself (it can
// only leave such a loop after the 65c816 touches the data register). Returns the count run.
uint32_t KorNecRun(uint32_t instructions);

// The 65c816's side: the status register's high byte, and the data register one byte at a time (in
// 16-bit mode low byte first, DRS telling which half comes next).
uint8_t KorNecReadStatus();
uint8_t KorNecReadData();
void KorNecWriteData(uint8_t value);
