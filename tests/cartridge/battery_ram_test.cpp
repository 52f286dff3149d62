// The battery RAM file: sizes, the 512-byte header, the S-RTC's 25 bytes, and whole-file saving.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>

#include "core/cartridge/game_fixes.h"
#include "core/persist/battery_ram.h"
#include "core/platform.h"
#include "core/settings.h"
#include "shell/game_files.h"
#include "tests/cartridge/cartridge_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Each test starts in CartridgeTest's fresh folder with the game fixes cleared, so the loader's
// fill byte is the 0x60 the cases expect. RomFileName points at game.smc there, because saving
// does nothing while it is empty (see NothingToSave).
class BatteryRamTest : public CartridgeTest {
  protected:
    void SetUp() override
    {
        CartridgeTest::SetUp();
        KorClearGameFixes();
        MemoryMap.RomFileName = PathOf("game.smc");
    }
    // File bytes: byte i is (i * 7 + 3) & $FF.
    static Image FileBytes(uint32_t bytes)
    {
        Image file(bytes);
        for (uint32_t i = 0; i < bytes; i++)
            file[i] = static_cast<uint8_t>(i * 7 + 3);
        return file;
    }
};

// One row of the load table. The rows show that the file length, not the size code, bounds the
// load: code 3 with a 9000-byte file loads all 9000 bytes, and only BATTERY_RAM_BYTES caps it.
struct LoadCase {
    const char* Name;
    uint8_t SizeCode;
    int32_t FileBytes; // -1: no file
    // LoadBatteryRam returns 1 whenever a file is there, even with size code 0, and 0 when it is
    // missing.
    int ExpectedResult;
    uint32_t FirstFileByte; // file offset loaded to BatteryRam[0]
    uint32_t LoadedBytes;   // bytes of BatteryRam taken from the file; the rest keeps the fill byte
};

class BatteryRamLoadTest : public BatteryRamTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(BatteryRamLoadTest, Loads)
{
    const LoadCase& c = GetParam();
    MemoryMap.BatteryRamSizeCode = c.SizeCode;
    // For the Missing row the image is empty; it is never indexed because LoadedBytes is 0.
    const Image file = FileBytes(c.FileBytes < 0 ? 0 : c.FileBytes);
    if (c.FileBytes >= 0) WriteFile("game.srm", file);
    EXPECT_EQ(LoadBatteryRam(MemoryMap, PathOf("game.srm").c_str()), c.ExpectedResult);
    // Only the edges are checked: the first two bytes, the last loaded byte, the first unloaded
    // one and the buffer's end. For LoadedBytes 0 the index 0u - 1 wraps to $FFFFFFFF, and for a
    // full load LoadedBytes equals BATTERY_RAM_BYTES; the next line drops both.
    for (uint32_t i : {0u, 1u, c.LoadedBytes - 1, c.LoadedBytes, BATTERY_RAM_BYTES - 1}) {
        if (i >= BATTERY_RAM_BYTES) continue;
        const uint8_t expected = i < c.LoadedBytes ? file[c.FirstFileByte + i] : 0x60;
        EXPECT_EQ(MemoryMap.BatteryRam[i], expected) << "byte " << i;
    }
}

// The lambda names each instance after its row, so a failure reads as
// Files/BatteryRamLoadTest.Loads/Longer.
INSTANTIATE_TEST_SUITE_P(
    Files, BatteryRamLoadTest,
    ::testing::Values(LoadCase{"Exact", 3, 8192, 1, 0, 8192},
                      LoadCase{"WithHeader", 3, 8192 + 512, 1, 512, 8192},
                      LoadCase{"Shorter", 3, 1000, 1, 0, 1000}, LoadCase{"Longer", 3, 9000, 1, 0, 9000},
                      LoadCase{"LongerThanTheBuffer", 3, 200000, 1, 0, BATTERY_RAM_BYTES},
                      LoadCase{"SizeCodeAbove128Kb", 12, 200000, 1, 0, BATTERY_RAM_BYTES},
                      LoadCase{"Missing", 3, -1, 0, 0, 0}, LoadCase{"NoBatteryRam", 0, 4096, 1, 0, 0}),
    [](const auto& info) { return info.param.Name; });

TEST_F(BatteryRamTest, FillByteComesFromTheGameFixes)
{
    // The file is missing, so the load returns 0, yet the whole buffer up to its last byte still
    // takes GameFixes.SramFillValue.
    MemoryMap.BatteryRamSizeCode = 1;
    GameFixes.SramFillValue = 0x00;
    EXPECT_EQ(LoadBatteryRam(MemoryMap, PathOf("none.srm").c_str()), 0);
    EXPECT_EQ(MemoryMap.BatteryRam[0], 0x00);
    EXPECT_EQ(MemoryMap.BatteryRam[BATTERY_RAM_BYTES - 1], 0x00);
}

// The S-RTC's clock travels in 25 bytes after the RAM: a 2 KB cartridge writes 2048 + 25 bytes,
// and such a file loads its RAM as usual and leaves the clock bytes where the clock reads them.
TEST_F(BatteryRamTest, ClockBytesFollowTheRam)
{
    EmuSettings.SRtc = 1;
    MemoryMap.BatteryRamSizeCode = 1;
    for (uint32_t i = 0; i < 2048 + SRTC_STATE_BYTES; i++)
        MemoryMap.BatteryRam[i] = static_cast<uint8_t>(i);
    const std::string path = PathOf("game.srm");
    ASSERT_EQ(SaveBatteryRam(MemoryMap, path.c_str()), 1);
    const Image saved = ReadWholeFile(path);
    ASSERT_EQ(saved.size(), 2048u + 25u);
    EXPECT_EQ(Image(saved.begin(), saved.begin() + 2048 + 25),
              Image(MemoryMap.BatteryRam, MemoryMap.BatteryRam + 2048 + 25));

    // Byte 2048 + 25 held 25 before this clear and 0 after it. It must come back as 0x60, so the
    // load lays the fill byte down past the file's end.
    std::memset(MemoryMap.BatteryRam, 0, BATTERY_RAM_BYTES);
    ASSERT_EQ(LoadBatteryRam(MemoryMap, path.c_str()), 1);
    EXPECT_EQ(Image(MemoryMap.BatteryRam, MemoryMap.BatteryRam + saved.size()), saved);
    EXPECT_EQ(MemoryMap.BatteryRam[2048 + 25], 0x60);
}

TEST_F(BatteryRamTest, FullSizeRamLeavesNoRoomForTheClock)
{
    EmuSettings.SRtc = 1;
    // Size code 7 fills all BATTERY_RAM_BYTES, so even with the S-RTC on the file holds the RAM
    // only, with no clock bytes.
    MemoryMap.BatteryRamSizeCode = 7;
    ASSERT_EQ(SaveBatteryRam(MemoryMap, PathOf("game.srm").c_str()), 1);
    EXPECT_EQ(ReadWholeFile(PathOf("game.srm")).size(), BATTERY_RAM_BYTES);
}

TEST_F(BatteryRamTest, NothingToSave)
{
    MemoryMap.BatteryRamSizeCode = 0;
    EXPECT_EQ(SaveBatteryRam(MemoryMap, PathOf("game.srm").c_str()), 0);
    MemoryMap.BatteryRamSizeCode = 3;
    // With a size code set but RomFileName empty, the save is refused even though a path is
    // passed, and no file appears.
    MemoryMap.RomFileName.clear();
    EXPECT_EQ(SaveBatteryRam(MemoryMap, PathOf("game.srm").c_str()), 0);
    EXPECT_FALSE(FileExists(PathOf("game.srm")));
}

TEST_F(BatteryRamTest, SavingReplacesTheWholeFile)
{
    MemoryMap.BatteryRamSizeCode = 1;
    std::memset(MemoryMap.BatteryRam, 0x42, 2048);
    // The old file (8704 bytes) is longer than the new save, so the compare proves the file was
    // replaced, not overwritten in place.
    WriteFile("game.srm", FileBytes(8192 + 512));
    ASSERT_EQ(SaveBatteryRam(MemoryMap, PathOf("game.srm").c_str()), 1);
    EXPECT_EQ(ReadWholeFile(PathOf("game.srm")), Image(2048, 0x42));
    // No temporary file is left behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Folder))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

// A write that fails half-way (here: the file size limit) leaves the previous save as it was.
TEST_F(BatteryRamTest, FailedWriteKeepsThePreviousSave)
{
    MemoryMap.BatteryRamSizeCode = 3;
    const Image previous = FileBytes(8192);
    WriteFile("game.srm", previous);
    std::memset(MemoryMap.BatteryRam, 0x42, 8192);

    // A 4096-byte size limit makes the 8192-byte write fail part-way. SIGXFSZ is ignored so that
    // the process is not killed and the write reports an error instead. The limit and the handler
    // are restored before any expectation runs.
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const int result = SaveBatteryRam(MemoryMap, PathOf("game.srm").c_str());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadWholeFile(PathOf("game.srm")), previous);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Folder))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);

    EXPECT_EQ(SaveBatteryRam(MemoryMap, (Folder + "/no-such-folder/game.srm").c_str()), 0);
}

int batterySaves;
void CountBatterySave() { batterySaves++; }

// One frame end of the save timer, as the start of V-blank runs it.
TEST_F(BatteryRamTest, BatteryRamIsSavedAfterItRests)
{
    const auto savedHook = Platform.SaveBatteryRamNow;
    Platform.SaveBatteryRamNow = CountBatterySave;
    batterySaves = 0;
    BatteryRamTimer = {};
    // With a delay of 1 at 60 frames per second, the first 60 frame ends only count down. The 61st
    // saves and clears Changed, and the frame end after it has nothing to save.
    MemoryMap.FramesPerSecond = 60;
    EmuSettings.BatteryRamSaveDelay = 1;
    BatteryRamTimer.Changed = 1;
    for (int frame = 0; frame < 60; frame++)
        KorBatteryRamFrameEnd();
    EXPECT_EQ(batterySaves, 0);
    KorBatteryRamFrameEnd();
    EXPECT_EQ(batterySaves, 1);
    EXPECT_EQ(BatteryRamTimer.Changed, 0);
    KorBatteryRamFrameEnd();
    EXPECT_EQ(batterySaves, 1);

    // Without a delay the change is forgotten, never saved.
    EmuSettings.BatteryRamSaveDelay = 0;
    BatteryRamTimer.Changed = 1;
    for (int frame = 0; frame < 5; frame++)
        KorBatteryRamFrameEnd();
    EXPECT_EQ(batterySaves, 1);
    EXPECT_EQ(BatteryRamTimer.Changed, 0);
    Platform.SaveBatteryRamNow = savedHook;
}

} // namespace
