// The SA-1: a second 65c816 on the cartridge with its own memory map, interrupt logic, DMA,
// character conversion, arithmetic unit and bit reader.
//
// Hardware facts: it starts when the main CPU clears $2200 bit 5 (reset), from the vector in
// $2203/$2204; the two CPUs interrupt each other through $2200/$2209; its I-RAM is the 2 KB at
// $3000 and its BW-RAM is the cartridge's battery RAM.
// It runs on its own clock (sa1_timing.cpp), catching up with the main CPU after each main-CPU
// instruction. Known per-game wait loops stop it until the main CPU writes the bytes it polls.
#include "core/coproc/sa1.h"

#include <cstring>

#include "core/coproc/sa1_cpu.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"

Sa1State SA1;

namespace {
bool HasOpcodeTable() { return SA1.Dispatch.OpcodeTable != nullptr; }
} // namespace

void KorSA1Init()
{
    SA1.Flags = 0;
    SA1.NmiPending = 0;
    SA1.Sa1IrqSources = 0;
    SA1.Sa1Waiting = 0;
    SA1.Sa1WaitLoopSeen = 0;
    SA1.Sa1Stopped = 1; // $2200 = $20: held in reset until the game releases it
    SA1.Executing = 0;
    SA1.Cpu.CycleCount = 0;
    SA1.Dispatch = {};
    SA1.FetchBytes = 0;
    SA1.Sa1BwRamWindow = MemoryMap.BatteryRam;
    uint8_t* reg = MemoryMap.RegisterShadow;
    std::memset(reg + 0x2200, 0, 0x200);
    reg[0x2200] = 0x20;
    for (int n = 0; n < 4; n++)
        reg[0x2220 + n] = static_cast<uint8_t>(n);
    reg[0x2228] = 0xFF; // with the write enables at 0: all of BW-RAM and I-RAM protected
    SA1.Sa1BitmapDepth = 4;
    SA1.Sa1ConvertState = 0;
    SA1.Sa1MathMode = 0;
    SA1.MathOperandA = SA1.MathOperandB = 0;
    SA1.Sa1MathResult = 0;
    SA1.MathOverflow = 0;
    SA1.Sa1BitPosition = 0;
    KorSA1TimerPowerOn();
    KorSA1ApplyWriteProtection();
    KorSA1ApplyVectorSwitches();
    KorSA1BuildBusKinds();
}

void KorSA1Reset()
{
    uint8_t* reg = MemoryMap.RegisterShadow;
    CpuRegsRecord& r = SA1.Registers;
    r.PB = 0;
    r.PC = reg[0x2203] | (reg[0x2204] << 8);
    r.DB = 0;
    r.D = 0;
    r.S = 0x01FF;
    r.X = r.Y = 0;
    r.P = STATUS_EMULATION | STATUS_MEMORY8 | STATUS_INDEX8 | STATUS_IRQ_DISABLE;
    SA1.Dispatch.BankPB = 0;
    SA1.Dispatch.BankDB = 0;
    SA1.Dispatch.CpuRunning = 1;
    SA1.Sa1Waiting = 0;
    SA1.Sa1IrqSources = 0;
    SA1.NmiPending = 0;
    SA1.Flags &= ~SA1_IRQ_PENDING;
    SA1.Sa1WaitLoopSeen = 0;
    reg[0x2225] = 0;
    KorSA1MapBwRam(0); // the window back at the start of BW-RAM
    // The SA-1's own I-RAM write enables start over at 0 (the console's reboot protects all of
    // I-RAM from the SA-1); the main CPU's, and the BW-RAM enables, keep their values.
    if (reg[0x222A]) {
        reg[0x222A] = 0;
        KorSA1ApplyWriteProtection();
    }
    KorSA1SetPCBase(r.PC);
    KorUnpackStatus(r, SA1.Dispatch);
    KorSA1SelectOpcodeTable();
    KorSA1SetRunning(true);
    KorSA1TimerCatchUp(); // its interrupt can reach a running SA-1 now
}

void KorSA1RaiseSource(uint8_t source)
{
    SA1.Sa1IrqSources |= source;
    SA1.Flags |= SA1_IRQ_PENDING;
    if (HasOpcodeTable() && !SA1.Sa1Stopped) KorSA1SetRunning(true);
}

void KorSA1Wake()
{
    SA1.Sa1WaitLoopSeen = 0;
    if (HasOpcodeTable() && !SA1.Sa1Stopped) KorSA1SetRunning(true);
}

void KorSA1ResumeUnlessWaiting() { KorSA1SetRunning(HasOpcodeTable() && !SA1.Sa1Stopped); }

void KorSA1SyncRegisters()
{
    if (!HasOpcodeTable()) return;
    SA1.Registers.PC = KorPcOffset(SA1.Cpu);
    KorPackStatus(SA1.Registers, SA1.Dispatch);
}

void KorSA1Restore()
{
    CpuRegsRecord& r = SA1.Registers;
    uint8_t* reg = MemoryMap.RegisterShadow;
    r.PB &= 0xFF;
    r.DB &= 0xFF;
    r.PC &= 0xFFFF;
    SA1.Dispatch.BankPB = r.PB << 16;
    SA1.Dispatch.BankDB = r.DB << 16;
    SA1.Dispatch.CpuRunning = 1;
    // The ROM paging is part of the saved registers. Units left at their power-on page keep the
    // layout's own view (which mirrors small images in banks $80-$BF).
    for (int n = 0; n < 4; n++)
        if ((reg[0x2220 + n] & 7) != n) KorSA1MapRom(n, reg[0x2220 + n] & 7);
    SA1.Sa1BitmapDepth = (reg[0x223F] & 0x80) ? 2 : 4;
    MemoryMap.BwRamWindow = MemoryMap.BatteryRam + (KorSA1MainWindowOffset(0) & (BATTERY_RAM_BYTES - 1));
    KorForgetFetchWindow();
    KorSA1MapBwRam(reg[0x2225]);
    KorUnpackStatus(r, SA1.Dispatch);
    KorSA1SelectOpcodeTable();
    KorSA1SetPCBase(SA1.Dispatch.BankPB | r.PC);
    SA1.Sa1Stopped = (reg[0x2200] & 0x60) != 0;
    KorSA1BuildBusKinds();
    SA1.Executing = 0;
    KorSA1SetRunning(!SA1.Sa1Stopped); // its time restarts at the main CPU's
    KorSA1ApplyWriteProtection();
    KorSA1ApplyVectorSwitches();
}
