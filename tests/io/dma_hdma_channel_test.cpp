// A $420B write that names a channel running HDMA: the channel's general transfer waits for the
// lower channels, and HDMA reaching that channel meanwhile (its set-up at the frame wrap, or one of
// its H-blank lines) cancels it. A transfer that no HDMA point interrupts still runs.
#include "tests/io/io_fixture.h"

#include "core/emulation.h"

namespace {

using DmaHdmaChannelTest = IoTest;

struct WaitingChannelCase {
    const char* Name;
    uint32_t StartLine;
    uint16_t Channel0Bytes;
    bool Channel1Runs;
};

TEST_F(DmaHdmaChannelTest, HdmaCancelsItsChannelsWaitingTransfer)
{
    const WaitingChannelCase cases[] = {
        // 8 KB take about 48 lines: from line 230 past the frame wrap, where HDMA sets channel 1 up.
        {"across the frame wrap", 230, 0x2000, false},
        // Line 10 of a frame with channel 1's HDMA running: its next H-blank comes first.
        {"across an HDMA line", 10, 0x0400, false},
        // Two bytes in V-blank reach no HDMA point.
        {"inside V-blank", 230, 0x0002, true},
    };
    for (const WaitingChannelCase& c : cases) {
        SetUp();
        // Channel 1: HDMA from a table of one long entry, and a 2-byte transfer to the work RAM port.
        MemoryMap.WorkRam[0x100] = 0x7F;
        MemoryMap.WorkRam[0x101] = 0x0F;
        MemoryMap.WorkRam[0x102] = 0x00;
        ProgramDma(1, 0x00, 0x80, 0x7E0200, 2);
        Write(0x420C, 0x02);
        if (c.StartLine < 200) {
            // A frame whose HDMA began from the table at 0x100.
            Write(0x4312, 0x00);
            Write(0x4313, 0x01);
            KorBeginHdmaFrame();
            Write(0x4312, 0x00);
            Write(0x4313, 0x02);
        }
        ProgramDma(0, 0x01, 0x18, 0x7E0000, c.Channel0Bytes);
        KorWritePpu(0x80, 0x2115);
        CPU.ScanLine = c.StartLine;
        CPU.CycleCount = 0;
        CPU.NextEventKind = EVENT_HBLANK_START;
        CPU.NextEventCycle = KorHdmaEventCycle();
        Write(0x420B, 0x03);
        // A transfer that ran moved its source address on and counted its bytes down; a cancelled one
        // left both (HDMA shares the B address, so the bytes that arrive tell nothing).
        const int address = Shadow(0x4312) | Shadow(0x4313) << 8;
        EXPECT_EQ(address, c.Channel1Runs ? 0x202 : 0x200) << c.Name;
        EXPECT_EQ(Shadow(0x4315), c.Channel1Runs ? 0 : 2) << c.Name;
    }
}

} // namespace
