/*
 * Finds the outside test material and the assembled test programs, reads files, and starts the
 * emulation core for tests. TestDataDir uses the WRENPLAYER_TESTDATA environment variable when it
 * is set and not empty, and otherwise the built-in default. It counts the folder as present only
 * when it holds README.md.
 */
#include "tests/support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "core/core.h"
#include "core/sound/sdsp.h"

std::string TestDataDir()
{
    const char* fromEnv = std::getenv("WRENPLAYER_TESTDATA");
    std::string dir = fromEnv && *fromEnv ? fromEnv : WRENPLAYER_TESTDATA_DEFAULT;
    return FileExists(dir + "/README.md") ? dir : std::string();
}

std::string TestRomPath(const std::string& name)
{
    return std::string(WRENPLAYER_ROM_DIR) + "/" + name + ".sfc";
}

std::string SourceDir() { return WRENPLAYER_SOURCE_DIR; }

std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void StartCoreForTest(int soundEmulation)
{
    static bool started = false;
    KorInitSettings(soundEmulation, 1, 1);
    KorSdspEnable(false); // the block mixer unless a test (or the headless runner) turns the DSP on
    // The settings are applied again on every call, but KorStartCore runs only until its first
    // success in the process; a failed start is tried again on the next call.
    if (!started) {
        started = KorStartCore();
    }
}
