// The file dialogs' titles, filters, name matching, typed names and starting folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "shell/file_dialogs.h"
#include "shell_fixture.h"

namespace {
// The first Open ROM filter matches every image ending, in any case, including .gz after .sfc and
// single-digit endings such as .1 and .5, but not .10. The state dialogs have a single .pss filter
// and a 260-byte path, against 256 bytes for Open ROM.
TEST(FileDialogs, TitlesFiltersAndLimits)
{
    const FileDialogModel& rom = FileDialogFor(DIALOG_OPEN_ROM);
    EXPECT_STREQ(rom.Title, "Open ROM");
    // Every image the loader reads first, then the handheld's own list.
    ASSERT_EQ(rom.FilterCount, 4);
    for (const char* name : {"a.sfc", "B.SMC", "c.swc", "d.fig", "e.zip", "f.sfc.gz", "g.1", "h.5"})
        EXPECT_TRUE(MatchesPattern(name, rom.Filters[0].Pattern)) << name;
    for (const char* name : {"a.srm", "b.000", "c.pss", "sfc", "d.10"})
        EXPECT_FALSE(MatchesPattern(name, rom.Filters[0].Pattern)) << name;
    EXPECT_STREQ(rom.Filters[1].Description, "smc (*.smc)");
    EXPECT_STREQ(rom.Filters[1].Pattern, "*.smc");
    EXPECT_STREQ(rom.Filters[2].Description, "zip (*.zip)");
    EXPECT_STREQ(rom.Filters[3].Description, "all (*.*)");
    EXPECT_EQ(rom.PathBytes, 256);
    for (FileDialogKind kind : {DIALOG_LOAD_STATE, DIALOG_SAVE_STATE}) {
        const FileDialogModel& state = FileDialogFor(kind);
        ASSERT_EQ(state.FilterCount, 1);
        EXPECT_STREQ(state.Filters[0].Description, "All (*.pss)");
        EXPECT_STREQ(state.Filters[0].Pattern, "*.pss");
        EXPECT_EQ(state.PathBytes, 260);
    }
    EXPECT_STREQ(FileDialogFor(DIALOG_LOAD_STATE).Title, "Load State");
    EXPECT_STREQ(FileDialogFor(DIALOG_SAVE_STATE).Title, "Save State");
}

// Matching ignores case and compares only the final ending. The star may match nothing, so ".smc"
// matches, and "*.*" matches even a name with no dot.
TEST(FileDialogs, NamesMatchTheirFilter)
{
    struct Case {
        const char* Name;
        const char* Pattern;
        bool Matches;
    };
    const Case cases[] = {
        {"Game.smc", "*.smc", true}, {"GAME.SMC", "*.smc", true}, {"game.smc.gz", "*.smc", false},
        {"smc", "*.smc", false},     {".smc", "*.smc", true},     {"Game.zip", "*.zip", true},
        {"no ending", "*.*", true},  {"a.pss", "*.pss", true},    {"a.000", "*.pss", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesPattern(c.Name, c.Pattern), c.Matches) << c.Name << " " << c.Pattern;
}

// A typed name is joined to the folder with one slash and gets no ending added. An absolute name
// is used as it is, and an empty name gives an empty path.
TEST(FileDialogs, TypedNamesAreUsedAsTyped)
{
    EXPECT_EQ(ResolveTypedName("/home/me/games", "save one"), "/home/me/games/save one") << "no ending added";
    EXPECT_EQ(ResolveTypedName("/", "x.pss"), "/x.pss");
    EXPECT_EQ(ResolveTypedName("/home/me", "/tmp/abs.pss"), "/tmp/abs.pss");
    EXPECT_EQ(ResolveTypedName("/home/me", ""), "");
}

// The dialogs start in the folder of the last cartridge if that folder exists. They fall back to
// the working directory for an empty path, a bare name, or a folder that is gone. A file at the
// root starts in "/".
TEST(FileDialogs, StartInTheLastCartridgesFolderElseTheWorkingDirectory)
{
    TempFolder folder;
    const std::string games = folder.File("games");
    mkdir(games.c_str(), 0700);
    EXPECT_EQ(DialogStartFolder(games + "/Game.smc", "/work"), games);
    EXPECT_EQ(DialogStartFolder("", "/work"), "/work");
    EXPECT_EQ(DialogStartFolder("Game.smc", "/work"), "/work");
    EXPECT_EQ(DialogStartFolder(folder.File("gone/Game.smc"), "/work"), "/work") << "a folder that is gone";
    EXPECT_EQ(DialogStartFolder("/Game.smc", "/work"), "/");
}
} // namespace
