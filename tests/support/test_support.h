// Helpers shared by the unit tests: where the outside test material and our test programs live.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Folder of the outside test material, or "" when it is absent.
std::string TestDataDir();
// Path of one of our assembled test programs (tests/roms/<name>.s).
std::string TestRomPath(const std::string& name);
// The source tree (for golden files).
std::string SourceDir();
std::vector<uint8_t> ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);

// Brings the core up as the shell does: settings defaults, memory, sound core, renderer.
void StartCoreForTest(int soundEmulation = 0);

// Skips the current test (with a message) when the outside test material is missing.
#define REQUIRE_TESTDATA()                                                                                   \
    do {                                                                                                     \
        if (TestDataDir().empty()) GTEST_SKIP() << "outside test material not found";                        \
    } while (0)
