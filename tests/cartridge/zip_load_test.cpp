// Cartridges inside ZIP archives load exactly as the plain file does.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/cartridge/cartridge.h"
#include "core/settings.h"
#include "shell/game_files.h"
#include "tests/cartridge/cartridge_fixture.h"
#include "tests/support/test_support.h"

namespace {

TEST_F(CartridgeTest, ZipArchivesLoadAsThePlainImage)
{
    REQUIRE_TESTDATA();
    // The plain image gives the reference bytes and info line that every archive must reproduce.
    const std::string plain = TestDataDir() + "/roms/gilyon/cputest-full.sfc";
    ASSERT_EQ(KorLoadCartridge(plain.c_str()), 1);
    // Copied now, because each later load overwrites RomImage.
    const Image expected(MemoryMap.RomImage, MemoryMap.RomImage + MemoryMap.RomSize);
    const std::string expectedInfo = CartridgeInfoLine;

    int archives = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TestDataDir() + "/zips/rom")) {
        const std::string path = entry.path().string();
        // Other files in the folder are skipped and not counted.
        if (entry.path().extension() != ".zip") continue;
        SCOPED_TRACE(path);
        archives++;
        ASSERT_EQ(KorLoadCartridge(path.c_str()), 1);
        // RomFileName keeps the archive's own path.
        EXPECT_EQ(MemoryMap.RomFileName, path);
        EXPECT_EQ(Image(MemoryMap.RomImage, MemoryMap.RomImage + MemoryMap.RomSize), expected);
        EXPECT_EQ(CartridgeInfoLine, expectedInfo);
    }
    // Without this, an empty folder would let the loop pass without checking anything.
    EXPECT_GT(archives, 0);
    EXPECT_EQ(KorLoadCartridge((Folder + "/missing.ZIP").c_str()), 0);
}

// The user's header choice reaches the archive reader: a header is removed where the size says
// none, and kept where it says one.
TEST_F(CartridgeTest, ZipLoadsFollowTheHeaderChoice)
{
    REQUIRE_TESTDATA();
    const std::string headerless = TestDataDir() + "/zips/rom/cputest-store.zip";
    // Forcing a header on a headerless archive removes one; with the force off, nothing is
    // removed.
    EmuSettings.AssumeHeader = 1;
    ASSERT_TRUE(Load(headerless));
    EXPECT_EQ(MemoryMap.CopierHeaderCount, 1);
    EmuSettings.AssumeHeader = 0;
    ASSERT_TRUE(Load(headerless));
    EXPECT_EQ(MemoryMap.CopierHeaderCount, 0);

    const std::string headered = TestDataDir() + "/zips/rom/cputest-header-plus-text.zip";
    ASSERT_TRUE(Load(headered));
    EXPECT_EQ(MemoryMap.CopierHeaderCount, 1);
    // AssumeNoHeader keeps the header that the size announces; it is reset afterwards so later
    // loads guess again.
    EmuSettings.AssumeNoHeader = 1;
    ASSERT_TRUE(Load(headered));
    EXPECT_EQ(MemoryMap.CopierHeaderCount, 0);
    EmuSettings.AssumeNoHeader = 0;
}

} // namespace
