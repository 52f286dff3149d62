// The sound unit as the rest of the machine sees it: the SPC700's records, the catch-up entry points
// the main loop and DMA call, and the four ports shared with the 65c816.
#pragma once
#include <cstdint>

// Freeze-file block "APU".
struct ApuState {
    int32_t ApuClock; // master-cycle position of the SPC700 in the current line
    int32_t BootRomMapped;
    uint8_t ApuMiscFlags;
    uint8_t VoicesKeyed;
    uint8_t PortsToCpu[4];
    uint8_t DspRegs[128];
    uint8_t RamUnderBootRom[64];
    int32_t TimerCount[3];
    int32_t TimerPeriod[3];
    int32_t TimerOn[3];
    int32_t TimerTouched[3];
};

// Freeze-file block "ARE": the SPC700 register file. Every register holds its 8- or 16-bit value.
struct SpcRegs {
    int32_t RegPc;
    int32_t RegPsw; // I, B and P are live here; N, Z, C, V and H live in SpcCore
    int32_t RegA, RegY;
    int32_t RegX;
    int32_t RegSp;
};

// Run-time record of the SPC700, rebuilt after a load.
struct SpcCoreState {
    uint8_t* PcPtr; // opcode of the instruction being run (handlers move it when they finish)
    uint8_t* Ram;
    uint8_t* PageBase; // SpcRam or SpcRam + $100, by the P flag
    int32_t SpcRunning;
    int32_t BitIndex, BitAddress;
    int32_t PollPc1, PollPc2; // addresses of the last two port/counter polls; -1 for none
    int32_t WakeCount;
    int32_t FlagC, FlagV;
    int32_t ResultZN;
    int32_t CycleUnit; // master cycles per SPC700 cycle
    int32_t CycleUnit2;
    // H is bit 4: the carry into bit 4 of the last ADC (into bit 12 of ADDW). Kept apart from the
    // other flags so the compiler stores them as the plain words they are.
    int32_t HalfCarryBits;
};

extern ApuState APU;
extern SpcRegs SpcRegisters;
extern SpcCoreState SpcCore;
extern uint8_t* SpcRam;

// Instruction tests only: when set, $00F0-$00FF and $FFC0-$FFFF are plain RAM (no I/O registers,
// timers or boot-ROM overlay), so one instruction runs on a flat 64 KB memory.
extern bool SpcFlatRam;

constexpr uint32_t SPC_RAM_BYTES = 0x10000;
constexpr int32_t SPC_DEFAULT_CYCLE_UNIT = 21;

int KorSpcAlloc();
void KorSpcFree();
void KorSpcReset();
void KorSpcMapBootRom(bool mapped);
// Runs one SPC700 instruction.
void KorSpcStep();
// The end of a scan line: rebase the sound clock by the line's cycles and advance the timers.
void KorApuLineEnd(int32_t lineCycles, uint32_t newScanLine);
void KorApuPortWrite(int port, uint8_t value);
uint8_t KorApuPortRead(int port);
// The frame end stores PC and PSW from the run-time record into the register file.
void KorSpcStoreRegisters();
// After a saved position filled ApuState, SpcRegs and SpcRam: checks the loaded values, rebuilds
// the run-time record (PC pointer, split flags, direct page) and lets the SPC700 run.
void KorSpcAfterLoad();

// The status word with N, Z, C and V packed in, and the reverse (as POP PSW does it).
uint8_t KorSpcPackPsw();
void KorSpcUnpackPsw(uint8_t psw);

// The master-cycle position the SPC700 is being run up to: no port changes before it, so the
// bus-cycle SPC700 may pass over repeats of a polling loop up to there.
extern int32_t SpcRunUntil;

// Runs the SPC700 until its clock passes `masterCycles` (the main loop's catch-up).
inline void KorSpcCatchUp(int32_t masterCycles)
{
    SpcRunUntil = masterCycles;
    while (SpcCore.SpcRunning && APU.ApuClock <= masterCycles)
        KorSpcStep();
}
