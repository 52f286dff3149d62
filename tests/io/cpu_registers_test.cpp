// CPU I/O registers: controllers, arithmetic, the read-once status registers, the timers and the
// channel registers.
#include "tests/io/io_fixture.h"

#include "core/cpu/cpu.h"
#include "core/io/controllers.h"

namespace {

uint32_t PadForTest;
uint32_t ReadTestPad(int pad) { return pad == 0 ? PadForTest : 0; }

TEST_F(IoTest, SeventeenSerialReadsAfterAStrobe)
{
    const uint32_t pads[] = {PAD_CONNECTED, PAD_CONNECTED | PAD_B | PAD_A | PAD_R, PAD_CONNECTED | 0xFFF0,
                             PAD_CONNECTED | PAD_START | PAD_LEFT};
    for (uint32_t pad : pads) {
        SCOPED_TRACE(testing::Message() << std::hex << pad);
        Render.PadWords[0] = pad;
        Write(0x4016, 1);
        EXPECT_EQ(Read(0x4016), 0); // strobe still high
        Write(0x4016, 0);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(Read(0x4016), (pad >> (15 - i)) & 1) << "read " << i;
        EXPECT_EQ(Read(0x4016), 1); // bit 31: connected
        EXPECT_EQ(Read(0x4016), 0); // bit 30
    }
}

TEST_F(IoTest, StrobeRestartsOnlyOnARisingEdge)
{
    Render.PadWords[0] = PAD_CONNECTED | PAD_B;
    Write(0x4016, 1);
    Write(0x4016, 0);
    EXPECT_EQ(Read(0x4016), 1);
    Write(0x4016, 0); // no rising edge: the position stays
    EXPECT_EQ(Read(0x4016), 0);
    EXPECT_EQ(PPU.Pad1Bit, 2);
}

TEST_F(IoTest, SecondPortAnswersByControllerMode)
{
    Render.PadWords[1] = PAD_CONNECTED | PAD_B;
    Render.PadWords[2] = PAD_CONNECTED | PAD_B | PAD_Y;
    Write(0x4016, 1);
    EXPECT_EQ(Read(0x4017), 0);
    Write(0x4016, 0);
    EXPECT_EQ(Read(0x4017), 1);
    EXPECT_EQ(Read(0x4017), 0);

    Render.ControllerMode = CONTROLLERS_MULTITAP;
    Write(0x4016, 1);
    EXPECT_EQ(Read(0x4017), 2);
    Write(0x4016, 0);
    Write(0x4201, 0x80); // pads 2 and 3 on the two data lines
    EXPECT_EQ(Read(0x4017), 3);
    EXPECT_EQ(Read(0x4017), 2);
}

TEST_F(IoTest, SlowPortsCostSixMoreCycles)
{
    const struct {
        uint16_t address;
        int extra;
    } cases[] = {{0x4016, 6}, {0x4000, 6}, {0x41FF, 6}, {0x4200, 0}, {0x4212, 0}, {0x4300, 0}};
    for (const auto& c : cases) {
        CPU.CycleCount = 0;
        Read(c.address);
        EXPECT_EQ(CPU.CycleCount, c.extra) << std::hex << c.address;
        CPU.CycleCount = 0;
        Write(c.address == 0x4212 ? 0x4213 : c.address, 0);
        EXPECT_EQ(CPU.CycleCount, c.extra) << std::hex << c.address;
    }
    EXPECT_EQ(Read(0x4000), 0x40);
    EXPECT_EQ(Read(0x4001), 0x40);
}

TEST_F(IoTest, MultiplyAndDivide)
{
    const struct {
        uint8_t a, b;
        uint16_t product;
    } products[] = {{0, 0, 0}, {255, 255, 0xFE01}, {12, 10, 120}, {1, 200, 200}};
    for (const auto& c : products) {
        Write(0x4202, c.a);
        Write(0x4203, c.b);
        EXPECT_EQ(Shadow(0x4216) | Shadow(0x4217) << 8, c.product) << int(c.a) << "*" << int(c.b);
        // The console also sets the quotient to the multiplier and zero.
        EXPECT_EQ(Shadow(0x4214) | Shadow(0x4215) << 8, c.b) << int(c.a) << "*" << int(c.b);
    }

    const struct {
        uint16_t dividend;
        uint8_t divisor;
        uint16_t quotient, remainder;
    } quotients[] = {
        {1000, 7, 142, 6},      {1000, 0, 0xFFFF, 1000}, {0, 0, 0xFFFF, 0},
        {0xFFFF, 1, 0xFFFF, 0}, {0xFFFF, 255, 257, 0},   {5, 9, 0, 5},
    };
    for (const auto& c : quotients) {
        Write(0x4204, static_cast<uint8_t>(c.dividend));
        Write(0x4205, static_cast<uint8_t>(c.dividend >> 8));
        Write(0x4206, c.divisor);
        CPU.CycleCount += 16 * 8 + 6; // read after the unit's 16 CPU cycles
        EXPECT_EQ(Read(0x4214) | Read(0x4215) << 8, c.quotient) << c.dividend << "/" << int(c.divisor);
        EXPECT_EQ(Read(0x4216) | Read(0x4217) << 8, c.remainder) << c.dividend << "/" << int(c.divisor);
    }
    // The results are read-only.
    Write(0x4214, 0x99);
    EXPECT_NE(Shadow(0x4214), 0x99);
}

TEST_F(IoTest, VBlankFlagReadsOnce)
{
    MemoryMap.RegisterShadow[0x4210] = 0x80;
    uint8_t opcode = 0;
    CPU.OpcodeStartPC = &opcode;
    // Bits 0-3 hold the CPU version (2); bits 4-6 the open bus, $42 after the operand $4210.
    EXPECT_EQ(Read(0x4210), 0xC2);
    EXPECT_EQ(CPU.IdleLoopAddress, &opcode);
    EXPECT_EQ(Read(0x4210), 0x42);

    // A write clears it without storing.
    MemoryMap.RegisterShadow[0x4210] = 0x80;
    Write(0x4210, 0x55);
    EXPECT_EQ(Shadow(0x4210), 0);
}

TEST_F(IoTest, TimerIrqFlagReadsOnce)
{
    EmuSettings.HBlankCycle = 1024;
    CPU.NextEventKind = EVENT_LINE_END;
    CPU.NextEventCycle = 1364;
    CPU.IrqFlagCycle = 0;
    CPU.IrqSeenCycle = 1 << 20; // not sampled by the CPU yet: a read acknowledges at once
    CPU.IrqSources = IRQ_SOURCE_HTIMER | IRQ_SOURCE_SUPERFX;
    CPU.PendingFlags = PENDING_IRQ;
    CPU.CycleCount = 100;
    EXPECT_EQ(Read(0x4211), 0x80);
    EXPECT_EQ(CPU.IrqSources, IRQ_SOURCE_SUPERFX);
    EXPECT_EQ(CPU.PendingFlags, PENDING_IRQ); // another source is still active
    EXPECT_EQ(Read(0x4211), 0x00);

    CPU.IrqSources = IRQ_SOURCE_VTIMER;
    CPU.CycleCount = 1100;
    EXPECT_EQ(Read(0x4211), 0xC0);
    EXPECT_EQ(CPU.IrqSources, 0u);
    EXPECT_EQ(CPU.PendingFlags, 0u);

    CPU.IrqSources = IRQ_SOURCE_VTIMER;
    CPU.PendingFlags = PENDING_IRQ | PENDING_NMI;
    Write(0x4211, 0);
    EXPECT_EQ(CPU.IrqSources, 0u);
    EXPECT_EQ(CPU.PendingFlags, PENDING_NMI);
}

// The read windows of the two interrupt flags, as byuu's test_nmi (sub-tests 16-18) and test_irq
// (5-8) measure them: a read samples 2 cycles into its 6-cycle bus cycle; it sees a flag from the
// cycle the flag rises and leaves it set while the flag is still being raised (4 cycles), later it
// clears it. The NMI flag rises at cycle 2 of the first V-blank line, the V-timer's at cycle 10.
TEST_F(IoTest, InterruptFlagReadWindows)
{
    const struct {
        uint16_t Address;
        int32_t ReadStart; // the read's bus cycle starts here
        bool Seen, StaysSet;
    } cases[] = {
        {0x4210, 0, true, true},   {0x4210, 2, true, true},   {0x4210, 4, true, false},
        {0x4210, 20, true, false}, {0x4211, 6, false, false}, {0x4211, 8, true, true},
        {0x4211, 10, true, true},  {0x4211, 12, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Address << std::dec << " " << c.ReadStart);
        CPU.IrqSources = 0;
        CPU.PendingFlags = 0;
        CpuRegs.P |= STATUS_IRQ_DISABLE;
        CPU.ScanLine = PPU.VisibleLines + 1;
        CPU.CycleCount = 0;
        MemoryMap.RegisterShadow[0x4210] = 0x80;
        PPU.VTimerOn = 1;
        PPU.HTimerOn = 0;
        PPU.IrqLine = static_cast<uint16_t>(CPU.ScanLine);
        KorPlaceHTimer();
        CPU.NextEventKind = EVENT_LINE_END;
        CPU.NextEventCycle = -1;
        KorScheduleNextEvent(); // the V-timer at cycle 10
        ASSERT_EQ(CPU.NextEventCycle, 10);
        CPU.LastBusCycleStart = c.ReadStart;
        CPU.CycleCount = c.ReadStart + 6;
        EXPECT_EQ((Read(c.Address) & 0x80) != 0, c.Seen);
        if (c.Address == 0x4210)
            EXPECT_EQ(Shadow(0x4210) != 0, c.StaysSet);
        else
            EXPECT_EQ(CPU.IrqSources != 0, c.StaysSet);
    }
    PPU.VTimerOn = 0;
    CPU.IrqSources = 0;
    CPU.PendingFlags = 0;
}

TEST_F(IoTest, StatusRegister)
{
    EmuSettings.HBlankCycle = 1024;
    // `cycle` is the time the read samples, 2 cycles into its 6-cycle access (the clock stands at the
    // access's end when the register is read). H-blank lasts from dot 274 (here the slowed line's
    // cycle 1024) to dot 1 of the next line.
    const struct {
        uint32_t line;
        int32_t cycle;
        uint8_t status;
    } cases[] = {
        {0, 4, 0x00},   {100, 1023, 0x00}, {100, 1024, 0x40}, {224, 1300, 0x40}, {100, 3, 0x40},
        {225, 4, 0x81}, {227, 1200, 0xC1}, {228, 4, 0x80},    {262, 4, 0x80},
    };
    CPU.NextEventKind = EVENT_LINE_END;
    CPU.NextEventCycle = 1364;
    for (const auto& c : cases) {
        CPU.ScanLine = c.line;
        CPU.CycleCount = c.cycle + 4;
        EXPECT_EQ(Read(0x4212), c.status) << c.line << " " << c.cycle;
    }
    PPU.VisibleLines = 239;
    CPU.ScanLine = 225;
    CPU.CycleCount = 4 + 4;
    EXPECT_EQ(Read(0x4212), 0x00);
}

TEST_F(IoTest, HTimerPositions)
{
    const struct {
        int32_t lineCycles;
        uint16_t column;
        int16_t cycle;
    } cases[] = {
        // The $4211 flag rises at HTIME x 4 + 14 master cycles, at 10 for HTIME 0 (the timing
        // program test_irq's measured positions); dots 323 and 327 last 6 cycles, so later dots
        // start 2 and 4 cycles late. HTIME 337-339 (0..339 are all valid) rise past the line's
        // 1,364 cycles, at 1366, 1370 and 1374: early in the next line, at 2, 6 and 10. A dot past
        // 339 never comes (line + 1). Half speed halves the position.
        {1364, 0, 10},     {1364, 1, 18},     {1364, 100, 414}, {1364, 323, 1306}, {1364, 324, 1312},
        {1364, 328, 1330}, {1364, 336, 1362}, {1364, 337, 2},   {1364, 338, 6},    {1364, 339, 10},
        {1364, 400, 1365}, {682, 100, 207},   {682, 0, 5},      {682, 339, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lineCycles << " " << c.column);
        EmuSettings.CyclesPerLine = c.lineCycles;
        KorRecomputeHBlank();
        PPU.HTimerOn = 1;
        PPU.IrqColumn = c.column;
        KorPlaceHTimer();
        EXPECT_EQ(PPU.HTimerCycle, c.cycle);
    }
    EmuSettings.CyclesPerLine = 1364;
    KorRecomputeHBlank();
}

TEST_F(IoTest, HTimerReschedulesThePendingEvent)
{
    EmuSettings.CyclesPerLine = 1364;
    KorRecomputeHBlank();
    // The line's fixed events: refresh at 536, HDMA at 1112 (dot 278), line end at 1364. Timer
    // positions HTIME x 4 + 14: column 20 at 94, 50 at 214, 200 at 814, 300 at 1214.
    const struct {
        int32_t now;
        int32_t pendingKind, pendingCycle;
        uint16_t column;
        int32_t nextKind;
        int32_t nextCycle;
    } cases[] = {
        {100, EVENT_REFRESH, 536, 50, EVENT_HTIMER_BEFORE_HBLANK, 214},
        {300, EVENT_REFRESH, 536, 50, EVENT_REFRESH, 536}, // already passed
        {100, EVENT_REFRESH, 536, 300, EVENT_REFRESH, 536},
        {600, EVENT_HBLANK_START, 1112, 200, EVENT_HTIMER_BEFORE_HBLANK, 814},
        {100, EVENT_HTIMER_BEFORE_HBLANK, 214, 20, EVENT_REFRESH, 536},
        {1150, EVENT_LINE_END, 1364, 300, EVENT_HTIMER_AFTER_HBLANK, 1214},
        {1300, EVENT_LINE_END, 1364, 300, EVENT_LINE_END, 1364},
        {1300, EVENT_HTIMER_AFTER_HBLANK, 1320, 20, EVENT_LINE_END, 1364},
        // Beyond the line end it never fires: the line still ends on time.
        {1150, EVENT_LINE_END, 1364, 400, EVENT_LINE_END, 1364},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.now << " " << c.pendingKind << " " << c.column);
        CPU.CycleCount = c.now;
        CPU.NextEventKind = c.pendingKind;
        CPU.NextEventCycle = c.pendingCycle;
        PPU.HTimerOn = 1;
        PPU.VTimerOn = 0;
        PPU.IrqColumn = c.column;
        KorPlaceHTimer();
        EXPECT_EQ(CPU.NextEventKind, c.nextKind);
        EXPECT_EQ(CPU.NextEventCycle, c.nextCycle);
    }

    // With the V-timer on, only the compare line is rescheduled.
    CPU.CycleCount = 100;
    CPU.NextEventKind = EVENT_REFRESH;
    CPU.NextEventCycle = 536;
    PPU.VTimerOn = 1;
    PPU.IrqLine = 5;
    CPU.ScanLine = 4;
    PPU.IrqColumn = 50;
    KorPlaceHTimer();
    EXPECT_EQ(PPU.HTimerCycle, 214);
    EXPECT_EQ(CPU.NextEventCycle, 536);
}

TEST_F(IoTest, InterruptEnable)
{
    // The V-timer alone fires at H=2.5 of line VTIME (cycle 10, the position of HTIME 0): enabling it
    // on that line before then places the event, and the IRQ rises when the event runs.
    CPU.ScanLine = 40;
    CPU.CycleCount = 0;
    CPU.NextEventKind = EVENT_REFRESH;
    CPU.NextEventCycle = 536;
    Write(0x4209, 40);
    Write(0x4200, 0x20);
    EXPECT_EQ(PPU.VTimerOn, 1u);
    EXPECT_EQ(CPU.IrqSources, 0u);
    EXPECT_EQ(CPU.NextEventKind, EVENT_HTIMER_BEFORE_HBLANK);
    EXPECT_EQ(CPU.NextEventCycle, 10);
    KorRunScanLineEvent();
    EXPECT_EQ(CPU.IrqSources, IRQ_SOURCE_VTIMER);
    EXPECT_TRUE(CPU.PendingFlags & PENDING_IRQ);
    EXPECT_EQ(Read(0x4209), 40);
    EXPECT_EQ(Read(0x420A), 0);

    // Moving VTIME onto the current line after that position raises nothing in this line.
    CPU.CycleCount = 100;
    Read(0x4211);
    Write(0x4209, 41);
    EXPECT_EQ(CPU.IrqSources, 0u);
    CPU.ScanLine = 41 + 256;
    Write(0x420A, 1);
    EXPECT_EQ(PPU.IrqLine, 297);
    EXPECT_EQ(CPU.IrqSources, 0u);
    EXPECT_EQ(CPU.NextEventKind, EVENT_REFRESH);

    // Turning the H-timer on places it; turning it off moves it past the line end.
    Write(0x4207, 0x10);
    Write(0x4208, 0x01);
    EXPECT_EQ(PPU.IrqColumn, 0x110);
    Write(0x4200, 0x30);
    EXPECT_EQ(PPU.HTimerOn, 1u);
    EXPECT_EQ(PPU.HTimerCycle, 0x110 * 4 + 14); // the flag 14 cycles into dot HTIME
    Write(0x4200, 0x80);
    EXPECT_EQ(PPU.HTimerOn, 0u);
    EXPECT_EQ(PPU.VTimerOn, 0u);
    EXPECT_EQ(PPU.HTimerCycle, EmuSettings.CyclesPerLine + 1);
    EXPECT_EQ(Shadow(0x4200), 0x80);

    // One game may not enable the V-timer below line 208.
    GameFixes.IgnoreLateVIrq = 1;
    Write(0x420A, 0);
    Write(0x4209, 209);
    Write(0x4200, 0x20);
    EXPECT_EQ(PPU.VTimerOn, 0u);
    Write(0x4209, 208);
    Write(0x4200, 0x20);
    EXPECT_EQ(PPU.VTimerOn, 1u);
}

TEST_F(IoTest, FastRomRegister)
{
    EXPECT_EQ(MemoryMap.AccessCost[0x808], 8);
    Write(0x420D, 1);
    EXPECT_EQ(CPU.FastRomCost, 6);
    EXPECT_EQ(MemoryMap.AccessCost[0x808], 6);
    EXPECT_EQ(MemoryMap.AccessCost[0x008], 8);
    Write(0x420D, 0);
    EXPECT_EQ(CPU.FastRomCost, 8);
    EXPECT_EQ(MemoryMap.AccessCost[0x808], 8);
}

TEST_F(IoTest, DmaEnableReadToggles)
{
    EXPECT_EQ(Read(0x420B), 1);
    EXPECT_EQ(Read(0x420B), 0);
    EXPECT_EQ(Read(0x420B), 1);
    Write(0x420C, 0x81);
    EXPECT_EQ(HdmaActiveMask, 0x81);
    EXPECT_EQ(Read(0x420C), 0x81);
}

TEST_F(IoTest, AutomaticJoypadRead)
{
    PadForTest = PAD_CONNECTED | PAD_B | PAD_LEFT | PAD_RIGHT | PAD_UP | PAD_DOWN | PAD_A;
    Platform.ReadPad = ReadTestPad;
    Write(0x4200, 0x01);
    KorLatchPads();
    // Opposite directions cannot be held together: Right and Down drop.
    EXPECT_EQ(Render.PadWords[0], PAD_CONNECTED | PAD_B | PAD_LEFT | PAD_UP | PAD_A);
    EXPECT_EQ(Read(0x4218), 0x80);
    EXPECT_EQ(Read(0x4219), 0x8A);
    EXPECT_EQ(Read(0x421A), 0x00);
    EXPECT_EQ(PPU.Pad1Bit, 16);
    // After the automatic read, a serial read continues with bit 31.
    EXPECT_EQ(Read(0x4016), 1);

    // Without automatic reading the registers keep their values.
    PadForTest = PAD_CONNECTED | PAD_X;
    Write(0x4200, 0x00);
    KorLatchPads();
    EXPECT_EQ(Render.PadWords[0], PAD_CONNECTED | PAD_X);
    EXPECT_EQ(Read(0x4218), 0x80);

    // One game wants the upper half of non-zero pad words set.
    GameFixes.PadHighBits = 1;
    Write(0x4200, 0x01);
    KorLatchPads();
    EXPECT_EQ(Render.PadWords[0], 0xFFFF0000 | PAD_X);
    EXPECT_EQ(Render.PadWords[1], 0u);
}

TEST_F(IoTest, ControllerModeChain)
{
    const struct {
        uint32_t from;
        int32_t mouse, scope, multiTap;
        uint32_t to;
    } cases[] = {
        {CONTROLLERS_MULTITAP, 1, 1, 1, CONTROLLERS_JOYPADS},
        {CONTROLLERS_JOYPADS, 1, 0, 0, CONTROLLERS_MOUSE_PORT1},
        {CONTROLLERS_JOYPADS, 0, 1, 0, CONTROLLERS_SUPER_SCOPE},
        {CONTROLLERS_JOYPADS, 0, 0, 1, CONTROLLERS_MULTITAP},
        {CONTROLLERS_JOYPADS, 0, 0, 0, CONTROLLERS_JOYPADS},
        {CONTROLLERS_MOUSE_PORT1, 1, 0, 0, CONTROLLERS_MOUSE_PORT2},
        {CONTROLLERS_MOUSE_PORT2, 1, 0, 0, CONTROLLERS_JOYPADS},
        {CONTROLLERS_SUPER_SCOPE, 1, 1, 0, CONTROLLERS_JOYPADS},
        {CONTROLLERS_SUPER_SCOPE, 0, 0, 1, CONTROLLERS_MULTITAP},
        {77, 1, 1, 1, CONTROLLERS_JOYPADS},
    };
    for (const auto& c : cases) {
        EmuSettings.MouseActive = c.mouse;
        EmuSettings.SuperScopeActive = c.scope;
        EmuSettings.MultiTapActive = c.multiTap;
        Render.ControllerMode = c.from;
        KorAdvanceControllerMode();
        EXPECT_EQ(Render.ControllerMode, c.to) << c.from << " " << c.mouse << c.scope << c.multiTap;
    }
    EmuSettings.MouseActive = EmuSettings.SuperScopeActive = EmuSettings.MultiTapActive = 0;

    // The reset starts from the configured device; with no peripherals the ports are two joypads.
    for (int option = 0; option <= 6; option++) {
        EmuSettings.ControllerOption = option;
        KorPowerUpPpu();
        EXPECT_EQ(Render.ControllerMode, CONTROLLERS_JOYPADS) << option;
    }
    EmuSettings.ControllerOption = 0;
}

TEST_F(IoTest, ChannelRegisters)
{
    Write(0x4350, 0xDA); // to CPU, indirect, decrement, fixed, mode 2
    Write(0x4351, 0x18);
    Write(0x4352, 0x34);
    Write(0x4353, 0x12);
    Write(0x4354, 0x7E);
    Write(0x4355, 0x78);
    Write(0x4356, 0x56);
    Write(0x4357, 0x9A);
    Write(0x4358, 0xBC);
    Write(0x4359, 0xDE);
    Write(0x435A, 0x85);
    const DmaChannel& ch = DmaChannels[5];
    EXPECT_EQ(ch.ToCpu, 1u);
    EXPECT_EQ(ch.Indirect, 1u);
    EXPECT_EQ(ch.Decrement, 1u);
    EXPECT_EQ(ch.FixedAddress, 1u);
    EXPECT_EQ(ch.Mode, 2);
    EXPECT_EQ(ch.BAddress, 0x18);
    EXPECT_EQ(ch.AAddress, 0x1234);
    EXPECT_EQ(ch.ABank, 0x7E);
    EXPECT_EQ(ch.ByteCount, 0x5678);
    EXPECT_EQ(ch.IndirectAddress, 0x5678);
    EXPECT_EQ(ch.IndirectBank, 0x9A);
    EXPECT_EQ(ch.TableAddress, 0xDEBC);
    EXPECT_EQ(ch.LineCount, 0x85); // the whole register, repeat flag included
    EXPECT_EQ(ch.TransferOnce, 0);
    Write(0x435A, 0x05);
    EXPECT_EQ(ch.TransferOnce, 1);
    for (uint16_t reg = 0x4350; reg <= 0x435A; reg++)
        EXPECT_EQ(Read(reg), Shadow(reg)) << std::hex << reg;

    // The line counter, table address and indirect address read as HDMA left them, with the channel
    // on or off (byuu's test_hdmatiming reads $430A = $01 after HDMA counted $02 down and $420C
    // was cleared; test_hdma reads $4308 and $4305/$4306 after the set-up moved them).
    DmaChannels[5].LineCount = 3;
    EXPECT_EQ(Read(0x435A), 3);
    HdmaActiveMask = 0x20;
    EXPECT_EQ(Read(0x435A), 3);
    DmaChannels[5].TableAddress = 0x2345;
    EXPECT_EQ(Read(0x4358), 0x45);
    EXPECT_EQ(Read(0x4359), 0x23);
    DmaChannels[5].IndirectAddress = 0x6789;
    EXPECT_EQ(Read(0x4355), 0x89);
    EXPECT_EQ(Read(0x4356), 0x67);
    DmaChannels[5].IndirectBank = 0x11;
    EXPECT_EQ(Read(0x4357), 0x11);
}

TEST_F(IoTest, ChannelResetState)
{
    for (int channel = 0; channel < 8; channel++) {
        const DmaChannel& ch = DmaChannels[channel];
        EXPECT_EQ(ch.FixedAddress, 1u);
        EXPECT_EQ(ch.Mode, 0xFF);
        EXPECT_EQ(ch.AAddress, 0xFFFF);
        EXPECT_EQ(ch.ByteCount, 0xFFFF);
        const uint16_t base = static_cast<uint16_t>(0x4300 + 16 * channel);
        for (int reg : {0x0, 0x5, 0xB, 0xF})
            EXPECT_EQ(Shadow(static_cast<uint16_t>(base + reg)), 0xFF);
        EXPECT_EQ(Shadow(static_cast<uint16_t>(base + 0xC)), 0x43);
    }
}

} // namespace
