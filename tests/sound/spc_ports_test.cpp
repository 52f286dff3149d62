// The four ports between the 65c816 and the SPC700, the DSP register port and the rule that only
// page-0 direct-page and absolute accesses reach the I/O registers.
#include "tests/sound/spc_fixture.h"

namespace {

using SpcPorts = SpcFixture;

TEST_F(SpcPorts, CpuWritesAreReadAtF4ToF7)
{
    KorApuPortWrite(0, 0xCC);
    KorApuPortWrite(6, 0x5E); // $2146 mirrors port 2
    // MOV A,$F4 ; MOV X,$F6 ; MOV Y,!$00F4
    LoadProgram(0x0200, {0xE4, 0xF4, 0xF8, 0xF6, 0xEC, 0xF4, 0x00});
    // A direct-page read of port 0, a direct-page read of port 2 (written through its mirror index
    // 6) and an absolute read of $00F4 show that both addressing modes reach the same input latch.
    Step(3);
    EXPECT_EQ(SpcRegisters.RegA, 0xCC);
    EXPECT_EQ(SpcRegisters.RegX, 0x5E);
    EXPECT_EQ(SpcRegisters.RegY, 0xCC);
}

TEST_F(SpcPorts, SpcWritesGoToTheCpuOnly)
{
    KorApuPortWrite(1, 0x11);
    // MOV $F5,#$77 ; MOV !$00F7,A ; MOV A,$F5
    SpcRegisters.RegA = 0x99;
    LoadProgram(0x0200, {0x8F, 0x77, 0xF5, 0xC5, 0xF7, 0x00, 0xE4, 0xF5});
    Step(3);
    // The 65c816 sees the SPC700's output latches: port 1 holds the immediate store and port 3 the
    // absolute store of A (0x99).
    EXPECT_EQ(KorApuPortRead(1), 0x77);
    EXPECT_EQ(KorApuPortRead(3), 0x99);
    EXPECT_EQ(KorApuPortRead(5), 0x77); // $2145 mirrors port 1
    EXPECT_EQ(SpcRegisters.RegA, 0x11) << "the SPC700 reads the 65c816's latch, not its own";
}

TEST_F(SpcPorts, PortAccessesWakeTheSpc700WhenSoundIsOn)
{
    struct Case {
        int SoundEmulation;
        bool Write;
        int Running;
    };
    const Case cases[] = {{1, true, 1}, {1, false, 1}, {0, true, 0}, {0, false, 0}};
    for (const Case& c : cases) {
        EmuSettings.SoundEmulation = c.SoundEmulation;
        // Each case starts with the SPC700 asleep and the wake count at zero, so no result carries
        // over from the case before.
        SpcCore.SpcRunning = 0;
        SpcCore.WakeCount = 0;
        if (c.Write)
            KorApuPortWrite(2, 0x40);
        else
            KorApuPortRead(2);
        EXPECT_EQ(SpcCore.SpcRunning, c.Running) << "sound " << c.SoundEmulation << " write " << c.Write;
        // The wake count rises on every port access, even with sound off. SpcRunning turns on only
        // when SoundEmulation is 1.
        EXPECT_EQ(SpcCore.WakeCount, 1);
    }
}

TEST_F(SpcPorts, ControlClearsTheInputLatchesInPairs)
{
    struct Case {
        uint8_t Control;
        uint8_t Want[4];
    };
    // Bit 4 of $F1 clears the latches of ports 0 and 1, and bit 5 clears those of ports 2 and 3.
    // So 0x30 clears all four and 0x00 clears none.
    const Case cases[] = {
        {0x10, {0, 0, 3, 4}},
        {0x20, {1, 2, 0, 0}},
        {0x30, {0, 0, 0, 0}},
        {0x00, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // Filling the latches with 1 to 4 again for each case keeps a clear left over from the
        // previous case from passing for this one.
        for (int port = 0; port < 4; port++)
            KorApuPortWrite(port, uint8_t(port + 1));
        KorSpcWrite(0xF1, c.Control);
        for (int port = 0; port < 4; port++)
            EXPECT_EQ(SpcRam[0xF4 + port], c.Want[port]) << "control " << int(c.Control) << " port " << port;
    }
}

TEST_F(SpcPorts, DirectPageOneReachesRamNotPorts)
{
    KorApuPortWrite(0, 0xCC);
    SpcRam[0x1F4] = 0x21;
    // SETP ; MOV A,$F4 ; MOV $F5,#$66 ; MOV X,!$00F4
    LoadProgram(0x0200, {0x40, 0xE4, 0xF4, 0x8F, 0x66, 0xF5, 0xE9, 0xF4, 0x00});
    // SETP sets P, so the direct-page load and store that follow address $01F4 and $01F5 in RAM.
    Step(4);
    EXPECT_EQ(SpcRegisters.RegA, 0x21);
    EXPECT_EQ(SpcRam[0x1F5], 0x66);
    EXPECT_EQ(KorApuPortRead(1), 0x00) << "a page-1 store must not reach the port";
    EXPECT_EQ(SpcRegisters.RegX, 0xCC) << "absolute $00F4 is the port whatever P says";
}

TEST_F(SpcPorts, PointerFetchesDoNotReachTheTimerCounters)
{
    KorSpcWrite(0xFA, 1);
    KorSpcWrite(0xF1, 0x01);
    for (uint32_t line = 1; line <= 6; line += 2)
        KorApuLineEnd(1368, line); // counter 3
    ASSERT_EQ(SpcRam[0xFD], 3);
    SpcRam[0xFE] = 0x04; // pointer $0403 from $FD/$FE
    SpcRam[0x0403] = 0x5A;
    // MOV X,#0 ; MOV A,[$FD+X]
    LoadProgram(0x0200, {0xCD, 0x00, 0xE7, 0xFD});
    // The indexed indirect read takes its address bytes from $FD and $FE. Reading $FD as the
    // counter would clear it, and the last check rules that out.
    Step(2);
    EXPECT_EQ(SpcRegisters.RegA, 0x5A);
    EXPECT_EQ(SpcRam[0xFD], 3) << "the pointer fetch is a plain RAM read";
}

TEST_F(SpcPorts, DspRegistersThroughF2AndF3)
{
    // MOV $F2,#$2C ; MOV $F3,#$40 ; MOV A,$F3
    LoadProgram(0x0200, {0x8F, 0x2C, 0xF2, 0x8F, 0x40, 0xF3, 0xE4, 0xF3});
    // $F2 selects DSP register $2C, and $F3 then writes and reads that register. The address byte
    // itself stays in RAM at $F2.
    Step(3);
    EXPECT_EQ(APU.DspRegs[0x2C], 0x40);
    EXPECT_EQ(SpcRegisters.RegA, 0x40);
    EXPECT_EQ(SpcRam[0xF2], 0x2C);
}

} // namespace
