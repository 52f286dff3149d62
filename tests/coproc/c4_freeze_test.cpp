// A position saved while a Cx4 program runs carries the processor in its block "CX4" (the window
// travels in "FIL"): after a load the program goes on from the same instruction to the same result.
// A file without the block (older writers) loads with the chip idle.
#include <vector>

#include "core/persist/freeze.h"
#include "tests/coproc/c4_fixture.h"
#include "tests/persist/freeze_fixture.h"

namespace {

struct C4Snapshot {
    Bytes Window;
    uint32_t A, MultHigh, MultLow, RamData, RamPtr, Page, Pc, StackDepth;
    uint8_t Negative, Zero, Carry, Running;
};

C4Snapshot TakeC4Snapshot()
{
    const uint8_t* window = MemoryMap.RegisterShadow + 0x6000;
    return {Bytes(window, window + 0x2000),
            C4.A,
            C4.MultHigh,
            C4.MultLow,
            C4.RamData,
            C4.RamPtr,
            C4.Page,
            C4.Pc,
            C4.StackDepth,
            C4.Negative,
            C4.Zero,
            C4.Carry,
            C4.Running};
}

void ExpectSameC4(const C4Snapshot& a, const C4Snapshot& b)
{
    EXPECT_TRUE(a.Window == b.Window) << "window differs";
    EXPECT_EQ(a.A, b.A);
    EXPECT_EQ(a.MultHigh, b.MultHigh);
    EXPECT_EQ(a.MultLow, b.MultLow);
    EXPECT_EQ(a.RamData, b.RamData);
    EXPECT_EQ(a.RamPtr, b.RamPtr);
    EXPECT_EQ(a.Page, b.Page);
    EXPECT_EQ(a.Pc, b.Pc);
    EXPECT_EQ(a.StackDepth, b.StackDepth);
    EXPECT_EQ(a.Negative, b.Negative);
    EXPECT_EQ(a.Zero, b.Zero);
    EXPECT_EQ(a.Carry, b.Carry);
    EXPECT_EQ(a.Running, b.Running);
}

class C4Freeze : public C4Fixture {
  protected:
    // The processor runs the checksum program (not the high-level routine of that entry point).
    void SetUp() override
    {
        C4Fixture::SetUp();
        KorC4SetHighLevel(false);
    }

    // test_2K_ram_chksum at $0E:40: R0 = the sum of the first 2 KB of RAM, bytes as unsigned.
    //  40 mov A, 0        41 mov R0, A        42 mov ram_ptr, A    43 mov ram_dta, A
    //  44 loop: ram_dta.lsb <- [ram_ptr + 0]  45 mov A, ram_dta    46 add A, A, R0
    //  47 mov R0, A       48 mov A, ram_ptr   49 add A, A, 1       4A mov ram_ptr, A
    //  4B shr A, 11 (zero until ram_ptr reaches $800)              4C jz loop   4D stop
    // With RAM byte i = i & $FF: 8 runs of 0 + 1 + ... + 255 = 8 x 32640 = 261120 = $03FC00,
    // after 4 + 2048 x 9 + 1 = 18437 instructions.
    void PlaceChecksum()
    {
        Place(0x0E, 0x40,
              {0x6400, 0xE060, 0xE01C, 0xE00C, 0x6C00, 0x600C, 0x8060, 0xE060, 0x601C, 0x8401, 0xE01C, 0xC40B,
               0x0C44, STOP_OPCODE});
        for (uint32_t i = 0; i < 0x800; i++)
            Write(0x6000 + i, i & 0xFF);
    }
    static constexpr uint16_t STOP_OPCODE = 0xFC00;
    static constexpr uint32_t CHECKSUM = 0x03FC00;

    static Bytes Save()
    {
        Bytes image(KorSavePositionToMemory(nullptr, 0));
        EXPECT_EQ(KorSavePositionToMemory(image.data(), image.size()), image.size());
        return image;
    }
};

TEST_F(C4Freeze, ChecksumProgramTakesItsInstructions)
{
    PlaceChecksum();
    Start(0x0E, 0x40);
    EXPECT_EQ(KorC4Execute(100000), 18437);
    EXPECT_EQ(R(0), CHECKSUM);
}

TEST_F(C4Freeze, PositionTakenMidProgramRoundTrips)
{
    PlaceChecksum();
    Start(0x0E, 0x40);
    ASSERT_EQ(StatusAfter(5000), 0x40);
    const C4Snapshot saved = TakeC4Snapshot();
    const Bytes image = Save();
    ASSERT_NE(ParseFreeze(image).Find("CX4"), nullptr);

    EXPECT_EQ(StatusAfter(100000), 0x00);
    EXPECT_EQ(R(0), CHECKSUM);
    const C4Snapshot finished = TakeC4Snapshot();

    ASSERT_EQ(KorLoadPositionFromMemory(image.data(), image.size()), 1);
    ExpectSameC4(TakeC4Snapshot(), saved);
    EXPECT_EQ(Read(0x7F5E), 0x40);
    EXPECT_EQ(StatusAfter(100000), 0x00);
    EXPECT_EQ(R(0), CHECKSUM);
    ExpectSameC4(TakeC4Snapshot(), finished);
}

// A file without the CX4 block, as an older writer made it: the window comes back, the processor
// is idle and the busy bit clear, whatever the saved status byte held.
TEST_F(C4Freeze, FileWithoutTheBlockLoadsIdle)
{
    PlaceChecksum();
    Start(0x0E, 0x40);
    ASSERT_EQ(StatusAfter(5000), 0x40);
    FreezeImage image = ParseFreeze(Save());
    std::erase_if(image.Blocks, [](const FreezeBlock& b) { return b.Tag == "CX4"; });
    const Bytes older = image.Build();

    ASSERT_EQ(KorLoadPositionFromMemory(older.data(), older.size()), 1);
    EXPECT_FALSE(C4.Running);
    EXPECT_EQ(Read(0x7F5E), 0x00);
    EXPECT_EQ(Read(0x6123), 0x23);
    EXPECT_EQ(Read(0x7F4F), 0x40);
}

// A CX4 block of all ones loads into range: flags become 0/1, the stack depth at most 16, the
// program counter a word of its page, and the processor then runs without reaching outside memory.
TEST_F(C4Freeze, DamagedBlockLoadsIntoRange)
{
    PlaceChecksum();
    Start(0x0E, 0x40);
    FreezeImage image = ParseFreeze(Save());
    FreezeBlock* block = image.Find("CX4");
    ASSERT_NE(block, nullptr);
    std::fill(block->Data.begin(), block->Data.end(), 0xFF);
    const Bytes damaged = image.Build();

    ASSERT_EQ(KorLoadPositionFromMemory(damaged.data(), damaged.size()), 1);
    EXPECT_EQ(C4.Running, 1);
    EXPECT_EQ(C4.Negative, 1);
    EXPECT_LE(C4.StackDepth, 16u);
    EXPECT_LE(C4.Pc, 0xFFu);
    EXPECT_LE(C4.A, 0xFFFFFFu);
    EXPECT_EQ(Read(0x7F5E), 0x40);
    KorC4Execute(100000);
    StatusAfter(100000);
}

} // namespace
