// Feeds arbitrary bytes to the settings loader as the settings file, in memory. Whatever it holds,
// the values land in range, every key can be pressed and released, and storing is a fixed point:
// storing, loading and storing again gives the same file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/settings.h"
#include "shell/key_map.h"
#include "shell/settings_file.h"
#include "shell/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const SettingsFile found = ParseSettingsText(reinterpret_cast<const char*>(data), size);
    LoadSettingsFrom(found, DefaultTable::Desktop);
    if (ShellSettings.Cycles < CYCLES_PERCENT_MIN || ShellSettings.Cycles > CYCLES_PERCENT_MAX)
        __builtin_trap();
    for (uint32_t bits : ActiveKeyMap) {
        if (bits & 0xFFFF0000u) __builtin_trap(); // a binding is one controller word at most
    }
    ChooseKeyMap(ShellSettings.Landscape, ShellSettings.LandscapeLeft);
    for (int key = -1; key <= KEY_CODE_COUNT; key++) {
        ShellKeyDown(key);
        ShellKeyUp(key);
    }

    const std::string first = SettingsFileText(StoredSettings(found));
    const SettingsFile reread = ParseSettingsText(first.data(), first.size());
    LoadSettingsFrom(reread, DefaultTable::Desktop);
    if (SettingsFileText(StoredSettings(reread)) != first) __builtin_trap();
    return 0;
}
