// The SPC700 across a long general-purpose DMA transfer: the transfer moves the 65c816's clock on
// by hundreds of lines, and the catch-up at its end (line by line, through the scan-line events)
// must run the SPC700 exactly as far as the CPU's time went.
#include "core/emulation.h"
#include "core/io/cpu_registers.h"
#include "core/io/dma.h"
#include "core/memory/memory_map.h"
#include "core/platform.h"
#include "tests/sound/spc_fixture.h"
#include "tests/support/bare_machine.h"

namespace {

class SpcDma : public SpcFixture {
  public:
    void SetUp() override
    {
        SpcFixture::SetUp();
        PrepareBareLoRomMachine();
    }
    void TearDown() override { KorResetPlatformHooks(); }
};

TEST_F(SpcDma, LongTransferRunsTheSpc700AsFarAsTheCpuWent)
{
    // $0400: INCW $10 ; BRA $0400 -- 210 master cycles a pass.
    SpcRam[0x10] = SpcRam[0x11] = 0;
    LoadProgram(0x0400, {0x3A, 0x10, 0x2F, 0xFC});
    APU.ApuClock = 0;
    CPU.CycleCount = 0;
    const uint32_t linesBefore = CpuDispatch.LinesRun;

    // Channel 0: 40000 bytes from work RAM to the VRAM data port, started by $420B.
    KorWriteCpuReg(0x01, 0x4300);
    KorWriteCpuReg(0x18, 0x4301);
    KorWriteCpuReg(0x00, 0x4302);
    KorWriteCpuReg(0x00, 0x4303);
    KorWriteCpuReg(0x7E, 0x4304);
    KorWriteCpuReg(uint8_t(40000 & 0xFF), 0x4305);
    KorWriteCpuReg(uint8_t(40000 >> 8), 0x4306);
    KorWriteCpuReg(0x01, 0x420B);

    const uint32_t lines = CpuDispatch.LinesRun - linesBefore;
    ASSERT_GT(lines, 200u);
    const int64_t cpuCycles = int64_t(lines) * EmuSettings.CyclesPerLine + CPU.CycleCount;
    const int passes = SpcRam[0x10] | (SpcRam[0x11] << 8);
    EXPECT_EQ(passes, cpuCycles / 210 + 1) << "over " << lines << " lines";
    EXPECT_GT(APU.ApuClock, CPU.CycleCount);
    EXPECT_LE(APU.ApuClock, CPU.CycleCount + 6 * 21);
}

} // namespace
