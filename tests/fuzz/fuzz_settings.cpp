// Feeds arbitrary bytes to the settings loader as the settings file. Whatever it holds, the values
// land in range, every key can be pressed and released, and storing is a fixed point: storing,
// loading and storing again writes the same file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/core.h"
#include "core/settings.h"
#include "shell/key_map.h"
#include "shell/settings_store.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

std::string Folder;

bool StartOnce()
{
    static bool started = false;
    if (started) return true;
    Folder = MakeScratchFolder("settings");
    if (Folder.empty()) return false;
    SettingsPath = Folder + "/settings.ini";
    started = true;
    return started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!StartOnce()) return 0;
    if (FILE* file = std::fopen(SettingsPath.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }

    LoadSettings();
    if (ShellSettings.Cycles < CYCLES_PERCENT_MIN || ShellSettings.Cycles > CYCLES_PERCENT_MAX) __builtin_trap();
    for (uint32_t bits : ActiveKeyMap) {
        if (bits & 0xFFFF0000u) __builtin_trap(); // a binding is one controller word at most
    }
    ChooseKeyMap(ShellSettings.Landscape, ShellSettings.LandscapeLeft);
    for (int key = -1; key <= KEY_CODE_COUNT; key++) {
        ShellKeyDown(key);
        ShellKeyUp(key);
    }

    if (!StoreSettings()) return 0;
    const std::vector<uint8_t> first = ReadFile(SettingsPath);
    LoadSettings();
    if (!StoreSettings()) __builtin_trap();
    if (ReadFile(SettingsPath) != first) __builtin_trap();
    return 0;
}
