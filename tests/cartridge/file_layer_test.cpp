// The ppp_ file layer and the names of a cartridge's side files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "core/memory/memory_map.h"
#include "core/persist/file_layer.h"
#include "core/persist/side_files.h"
#include "tests/cartridge/cartridge_fixture.h"
#include "tests/support/test_support.h"

namespace {

using FileLayerTest = CartridgeTest;

// ppp_fopen hands out slot numbers from 1 upward and reuses the lowest free one. Closing slot 1
// makes the next open get 1 again while 2 stays taken. Zero is kept as the failure result, so a
// slot is never 0.
TEST_F(FileLayerTest, SlotsAreReusedFromOne)
{
    const std::string path = WriteFile("a.bin", Image(10, 1));
    const int first = ppp_fopen(path.c_str(), "rb");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(ppp_fopen(path.c_str(), "rb"), 2);
    ppp_fclose(first);
    EXPECT_EQ(ppp_fopen(path.c_str(), "rb"), 1);
    ppp_fclose(1);
    ppp_fclose(2);
}

// Fifteen opens of the same file fill slots 1 to 15, and the sixteenth open returns 0. The same
// path may be open in several slots at once.
TEST_F(FileLayerTest, FifteenFilesAtMost)
{
    const std::string path = WriteFile("a.bin", Image(10, 1));
    std::vector<int> slots;
    for (int i = 0; i < 15; i++)
        slots.push_back(ppp_fopen(path.c_str(), "rb"));
    EXPECT_EQ(slots.front(), 1);
    EXPECT_EQ(slots.back(), 15);
    EXPECT_EQ(ppp_fopen(path.c_str(), "rb"), 0);
    for (int slot : slots)
        ppp_fclose(slot);
}

TEST_F(FileLayerTest, ReadsWholeItemsAndBytes)
{
    Image bytes = {0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::string path = WriteFile("a.bin", bytes);
    const int slot = ppp_fopen(path.c_str(), "rb");
    // ppp_fgetc returns bytes as 0 to 255 and uses -1 only for the end, so a leading $FF must read
    // as 255.
    EXPECT_EQ(ppp_fgetc(slot), 255); // $FF is a byte, not the end
    uint8_t buffer[12] = {};
    ASSERT_EQ(ppp_fseek(slot, 0, 0), 0);
    // The count is of whole items, as with fread: asking for 3 items of 4 bytes from a 10-byte
    // file gives 2. All 10 bytes still land in the buffer, the last two as a partial item.
    EXPECT_EQ(ppp_fread(buffer, 4, 3, slot), 2); // 10 bytes: two whole items of 4
    EXPECT_EQ(Image(buffer, buffer + 10), bytes);
    EXPECT_EQ(ppp_fgetc(slot), -1);
    // The origin codes are 0 for the start, 1 for the current position and 2 for the end. Here -3
    // from the end of 10 bytes is offset 7. After that read the position is 8, so +1 from the
    // current position reads offset 9.
    EXPECT_EQ(ppp_fseek(slot, -3, 2), 0);
    EXPECT_EQ(ppp_fgetc(slot), 7);
    EXPECT_EQ(ppp_fseek(slot, 1, 1), 0);
    EXPECT_EQ(ppp_fgetc(slot), 9);
    // ppp_fseek returns 0 on success and 1 on failure, here for a position before the start.
    EXPECT_EQ(ppp_fseek(slot, -100, 0), 1); // before the start
    EXPECT_EQ(ppp_fclose(slot), 0);
}

TEST_F(FileLayerTest, ModesCreateEmptyAndAppend)
{
    const std::string path = PathOf("b.bin");
    // Both read modes need an existing file, and an unknown mode string is refused like a missing
    // file, with slot 0.
    EXPECT_EQ(ppp_fopen(path.c_str(), "rb"), 0);  // must exist
    EXPECT_EQ(ppp_fopen(path.c_str(), "r+b"), 0); // must exist
    EXPECT_EQ(ppp_fopen(path.c_str(), "xb"), 0);  // unknown mode

    int slot = ppp_fopen(path.c_str(), "wb");
    ASSERT_NE(slot, 0);
    // The result is the item count, not the byte count: 3 items of 2 bytes write "abcdef".
    EXPECT_EQ(ppp_fwrite("abcdef", 2, 3, slot), 3);
    ppp_fclose(slot);
    // "ab" adds after the six bytes already there, giving eight bytes in all.
    slot = ppp_fopen(path.c_str(), "ab");
    EXPECT_EQ(ppp_fwrite("gh", 1, 2, slot), 2);
    ppp_fclose(slot);
    EXPECT_EQ(ReadWholeFile(path), (Image{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));

    // "r+b" writes from the start without truncating, so only the first byte changes.
    slot = ppp_fopen(path.c_str(), "r+b");
    EXPECT_EQ(ppp_fwrite("X", 1, 1, slot), 1);
    ppp_fclose(slot);
    EXPECT_EQ(ReadWholeFile(path)[0], 'X');

    // "wb" empties the file even when nothing is written before the close.
    slot = ppp_fopen(path.c_str(), "wb");
    ppp_fclose(slot);
    EXPECT_TRUE(ReadWholeFile(path).empty());

    slot = ppp_fopen(path.c_str(), "rb"); // a read-only file refuses writes
    EXPECT_EQ(ppp_fwrite("Y", 1, 1, slot), 0);
    ppp_fclose(slot);
}

// Folders, FIFOs and devices are not side files; opening a FIFO must not wait for a writer.
TEST_F(FileLayerTest, OnlyRegularFilesOpen)
{
    // The FIFO exists before the open, so a blocking open would hang here with no writer; a 0
    // result shows it was turned away first.
    ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0600), 0);
    EXPECT_EQ(ppp_fopen(PathOf("pipe").c_str(), "rb"), 0);
    EXPECT_EQ(ppp_fopen(Folder.c_str(), "rb"), 0);
    EXPECT_EQ(ppp_fopen("/dev/zero", "rb"), 0);
}

TEST(FileLayerSlotTest, UnusedSlotsAreHarmless)
{
    uint8_t buffer[4];
    // No file is open in this test: 0, -1, 16 and 1000 lie outside 1 to 15, and 3 and 15 are in
    // range but unopened. Each call reports failure or nothing: reads and writes 0, fgetc -1,
    // fseek 1, and fclose still 0.
    for (int slot : {0, 3, 15, 16, -1, 1000}) {
        EXPECT_EQ(ppp_fread(buffer, 1, 4, slot), 0);
        EXPECT_EQ(ppp_fwrite(buffer, 1, 4, slot), 0);
        EXPECT_EQ(ppp_fgetc(slot), -1);
        EXPECT_EQ(ppp_fseek(slot, 0, 0), 1);
        EXPECT_EQ(ppp_fclose(slot), 0);
    }
}

struct NameCase {
    const char* Path;
    const char* Directory;
    const char* BaseName;
    const char* Extension;
    const char* SaveFile; // with ".srm"
};

class NamingTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NamingTest, SplitsAndNamesSideFiles)
{
    const NameCase& c = GetParam();
    // The split is at the last '/' and at the last '.' of the base name. "roms/Game.tar.gz" gives
    // "Game.tar" and "gz", while a dot in a folder name ("/My.Folder/Game") is no extension. The
    // root folder stays "/", not "".
    const PathParts parts = SplitPath(c.Path);
    EXPECT_EQ(parts.Directory, c.Directory);
    EXPECT_EQ(parts.BaseName, c.BaseName);
    EXPECT_EQ(parts.Extension, c.Extension);
    // BuildSiblingPath takes the ROM path from MemoryMap.RomFileName, so it is set before each
    // call. The result swaps the extension for the ending, or appends the ending when there is no
    // extension.
    MemoryMap.RomFileName = c.Path;
    EXPECT_EQ(BuildSiblingPath(".srm"), c.SaveFile);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NamingTest,
    ::testing::Values(NameCase{"/Storage/Games/Game One.smc", "/Storage/Games", "Game One", "smc",
                               "/Storage/Games/Game One.srm"},
                      NameCase{"/Game.smc", "/", "Game", "smc", "/Game.srm"},
                      // A bare name stays in the working folder.
                      NameCase{"Game", "", "Game", "", "Game.srm"},
                      NameCase{"/My.Folder/Game", "/My.Folder", "Game", "", "/My.Folder/Game.srm"},
                      NameCase{"roms/Game.tar.gz", "roms", "Game.tar", "gz", "roms/Game.tar.srm"},
                      NameCase{"c:Game.smc", "", "c:Game", "smc", "c:Game.srm"},
                      NameCase{"/roms/.smc", "/roms", "", "smc", "/roms/.srm"}));

TEST(SideFileNameTest, SlotEndingsAndBaseNames)
{
    MemoryMap.RomFileName = "/roms/Game.smc";
    char ending[8];
    // Slot endings are a dot and three zero-padded digits, here ".008", and they replace ".smc"
    // like any other ending.
    std::snprintf(ending, sizeof ending, ".%03d", 8);
    EXPECT_EQ(BuildSiblingPath(ending), "/roms/Game.008");
    // Unlike SplitPath's BaseName, PathBaseName keeps the extension, and a name with no folder
    // comes back unchanged.
    EXPECT_EQ(PathBaseName("/roms/Game.smc"), "Game.smc");
    EXPECT_EQ(PathBaseName("Game.smc"), "Game.smc");
}

} // namespace

namespace {

// The entries of a folder, by name.
std::vector<std::string> SavedFolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    // Directory order is unspecified, so the names are sorted before being compared with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

void AgeBeyondStale(const std::string& path)
{
    // UTIME_OMIT leaves the access time alone. The modification time is set 5 seconds beyond
    // STALE_TEMPORARY_SECONDS old, so the file counts as stale.
    const timespec old[2] = {{0, UTIME_OMIT}, {time(nullptr) - STALE_TEMPORARY_SECONDS - 5, 0}};
    utimensat(AT_FDCWD, path.c_str(), old, 0);
}

TEST_F(FileLayerTest, AReplaceRemovesStaleTemporariesOfThatFileOnly)
{
    // What a save killed before its rename leaves: PATH.XXXXXX. Old ones of the saved file go; a
    // young one (a save under way), other files' and names outside the pattern stay.
    for (const char* name : {"game.srm.a1B2c3", "game.srm.zzzzzz", "game.srm.young1", "other.srm.a1B2c3",
                             "game.srm.a1B2c", "game.srm.a1-2c3", "game.srm.bak"}) {
        WriteFile(name, Image(3, 1));
        if (std::string(name) != "game.srm.young1") AgeBeyondStale(PathOf(name));
    }
    // The folder gets the same age as the stale files, so only its being a folder keeps it.
    mkdir(PathOf("game.srm.folder").c_str(), 0700); // a folder of that shape is not a file of ours
    AgeBeyondStale(PathOf("game.srm.folder"));
    const Image bytes = Image(16, 0x5A);
    ASSERT_EQ(ReplaceFileWhole(PathOf("game.srm").c_str(), bytes.data(), bytes.size()), 1);
    // Only game.srm.a1B2c3 and game.srm.zzzzzz are gone. "a1B2c" is one character short, "a1-2c3"
    // has a dash and "bak" is three letters. "young1" is not old enough, and "other.srm.a1B2c3"
    // belongs to another file.
    EXPECT_EQ(SavedFolderEntries(Folder),
              (std::vector<std::string>{"game.srm", "game.srm.a1-2c3", "game.srm.a1B2c", "game.srm.bak",
                                        "game.srm.folder", "game.srm.young1", "other.srm.a1B2c3"}));
}

TEST_F(FileLayerTest, AFailedReplaceSaysWhy)
{
    // errno after a failed replace, and its words: the errno values are the C library's.
    WriteFile("plain", Image(1, 0));
    // errno is cleared first, so the check sees only what the failed replace left.
    errno = 0;
    // A regular file used as a folder gives ENOTDIR, and a folder that does not exist gives
    // ENOENT.
    EXPECT_EQ(ReplaceFileWhole(PathOf("plain/game.srm").c_str(), "x", 1), 0);
    EXPECT_EQ(errno, ENOTDIR);
    errno = 0;
    EXPECT_EQ(ReplaceFileWhole(PathOf("missing/game.srm").c_str(), "x", 1), 0);
    EXPECT_EQ(errno, ENOENT);

    const struct {
        int Error;
        const char* Reason;
    } reasons[] = {
        {EROFS, "the folder is read-only"},
        {EACCES, "no permission"},
        {EPERM, "no permission"},
        {ENOSPC, "the disk is full"},
        {EDQUOT, "the disk is full"},
        {ENOENT, "the folder does not exist"},
        {ENOTDIR, "a part of the path is not a folder"},
        {EISDIR, "a folder has that name"},
        {EIO, std::strerror(EIO)},
    };
    // Several errors share words, EACCES with EPERM and ENOSPC with EDQUOT. An error without words
    // of its own falls back to strerror's text, as EIO shows.
    for (const auto& r : reasons)
        EXPECT_STREQ(WriteFailureReason(r.Error), r.Reason) << r.Error;
}

} // namespace
