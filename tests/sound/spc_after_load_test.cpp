// Rebuilding the SPC700 after a saved position: the run-time record comes back from the register
// file, and loaded values that index memory or bound a loop are brought into range first.
#include "tests/sound/spc_fixture.h"

namespace {

using SpcAfterLoad = SpcFixture;

TEST_F(SpcAfterLoad, RebuildsTheRunTimeRecord)
{
    // MOV A,#$12 ; SETP ; NOP at $0300, stopped after the first instruction.
    LoadProgram(0x0300, {0xE8, 0x92, 0x40, 0x00});
    Step(2);
    KorSpcStoreRegisters();
    const SpcRegs saved = SpcRegisters;
    EXPECT_EQ(saved.RegPc, 0x0303);
    EXPECT_EQ(saved.RegPsw, 0xA0); // N and P

    SpcCore.PcPtr = SpcRam;
    KorSpcUnpackPsw(0x00);
    EmuSettings.SoundEmulation = 0;
    SpcCore.SpcRunning = 0;
    SpcRegisters = saved;
    KorSpcAfterLoad();
    EXPECT_EQ(Pc(), 0x0303u);
    EXPECT_EQ(SpcCore.PageBase, SpcRam + 0x100);
    EXPECT_EQ(KorSpcPackPsw(), 0xA0);
    EXPECT_EQ(SpcCore.SpcRunning, 1);
    EXPECT_EQ(EmuSettings.SoundEmulation, 1);
}

TEST_F(SpcAfterLoad, DamagedValuesAreBroughtIntoRange)
{
    SpcRegisters = {0x7FFF1234, -1, 0x1FF, 0x300, -5, 0x1234};
    APU.TimerOn[0] = APU.TimerOn[1] = APU.TimerOn[2] = 7;
    APU.TimerPeriod[0] = 0;
    APU.TimerPeriod[1] = -3;
    APU.TimerPeriod[2] = 100000;
    APU.TimerCount[0] = 1 << 30;
    APU.TimerCount[2] = -50;
    APU.BootRomMapped = 9;
    APU.ApuClock = -2000000000;
    KorSpcAfterLoad();

    EXPECT_EQ(Pc(), 0x1234u);
    EXPECT_EQ(SpcRegisters.RegA, 0xFF);
    EXPECT_EQ(SpcRegisters.RegY, 0x00);
    EXPECT_EQ(SpcRegisters.RegX, 0xFB);
    EXPECT_EQ(SpcRegisters.RegSp, 0x34);
    EXPECT_EQ(APU.BootRomMapped, 1);
    EXPECT_EQ(APU.ApuClock, 0);
    for (int timer = 0; timer < 3; timer++) {
        EXPECT_EQ(APU.TimerOn[timer], 1);
        EXPECT_GE(APU.TimerPeriod[timer], 1);
        EXPECT_LE(APU.TimerPeriod[timer], 256);
        EXPECT_GE(APU.TimerCount[timer], 0);
        EXPECT_LE(APU.TimerCount[timer], APU.TimerPeriod[timer]);
    }
    // The timers now step within a line end instead of looping for ever or for seconds.
    for (uint32_t line = 1; line <= 4; line++)
        KorApuLineEnd(1368, line);
    EXPECT_EQ(APU.ApuClock, -4 * 1368);
}

} // namespace
