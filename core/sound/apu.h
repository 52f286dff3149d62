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

// Freeze-file block "ARE": the SPC700 register file.
struct SpcRegs {
    int32_t RegPc;
    int32_t RegPsw;
    int32_t RegA, RegY;
    int32_t RegX;
    int32_t RegSp;
};

// Run-time record of the SPC700, rebuilt after a load.
struct SpcCoreState {
    uint8_t* PcPtr;
    uint8_t* Ram;
    uint8_t* PageBase;
    int32_t SpcRunning;
    int32_t BitIndex, BitAddress;
    int32_t PollPc1, PollPc2;
    int32_t WakeCount;
    int32_t FlagC, FlagV;
    int32_t ResultZN;
    int32_t CycleUnit;
    int32_t CycleUnit2;
};

extern ApuState APU;
extern SpcRegs SpcRegisters;
extern SpcCoreState SpcCore;
extern uint8_t* SpcRam;

int KorSpcAlloc();
void KorSpcFree();
void KorSpcReset();
// Runs one SPC700 instruction.
void KorSpcStep();
// The end of a scan line: rebase the sound clock by the line's cycles and advance the timers.
void KorApuLineEnd(int32_t lineCycles, uint32_t newScanLine);
void KorApuPortWrite(int port, uint8_t value);
uint8_t KorApuPortRead(int port);
// The frame end stores PC and PSW from the run-time record into the register file.
void KorSpcStoreRegisters();

// Runs the SPC700 until its clock passes `masterCycles` (the main loop's catch-up).
inline void KorSpcCatchUp(int32_t masterCycles)
{
    while (SpcCore.SpcRunning && APU.ApuClock <= masterCycles) KorSpcStep();
}
