// The session's cartridge, battery RAM and positions, all through ShellCore.
#include "shell/session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "core/coproc/cart_chips.h"
#include "core/memory/memory_map.h"
#include "core/persist/side_files.h"
#include "shell/core_binding.h"
#include "shell/shell_hooks.h"

SessionRecord Session;

void OpenSession(DefaultTable defaults)
{
    // Resetting the whole record clears CartridgeLoaded, so battery RAM is not saved until a load
    // succeeds.
    Session = {};
    Session.Defaults = defaults;
    BindShellToCore();
}

bool LoadSessionCartridge(const char* path)
{
    // A null path fails without calling the core. The flag is set on every attempt, so a failed
    // load clears an earlier success.
    Session.CartridgeLoaded = path && ShellCore.LoadCartridge(path) != 0;
    return Session.CartridgeLoaded;
}

bool LoadSessionCartridge(const uint8_t* bytes, size_t byteCount)
{
    // Cleared first so that each early return below leaves no cartridge marked as loaded.
    Session.CartridgeLoaded = false;
    if (!bytes || byteCount == 0) return false;
    // The core loads the bytes as they are: no file is written.
    if (!ShellCore.LoadCartridgeBytes) return false;
    Session.CartridgeLoaded = ShellCore.LoadCartridgeBytes(bytes, byteCount) != 0;
    return Session.CartridgeLoaded;
}

const std::string& SessionLoadProblem() { return CartridgeLoadProblem; }

std::string SessionGameName()
{
    if (!Session.CartridgeLoaded) return "";
    std::string name;
    // Bytes stop at the first NUL, and any byte outside printable ASCII becomes a space before
    // both ends are trimmed; for example "AB\x01 " gives "AB".
    for (const char c : MemoryMap.RomName) {
        if (!c) break;
        name += c >= 0x20 && c < 0x7F ? c : ' ';
    }
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    while (!name.empty() && name.front() == ' ')
        name.erase(name.begin());
    return name;
}

void LoadSessionBatteryRam(bool fromSideFile)
{
    ShellCore.LoadBatteryRam(fromSideFile ? BuildSiblingPath(".srm").c_str() : nullptr);
}

// A null or empty path fails without calling the core.
bool SaveSessionPosition(const char* path) { return path && *path && ShellCore.SavePosition(path) != 0; }
bool LoadSessionPosition(const char* path) { return path && *path && ShellCore.LoadPosition(path) != 0; }

std::string SlotSuffix(int slot)
{
    char suffix[16];
    // Zero-padded to three digits: slot 4 gives ".004".
    std::snprintf(suffix, sizeof suffix, ".%03d", slot);
    return suffix;
}

std::string SlotPath(int slot) { return BuildSiblingPath(SlotSuffix(slot).c_str()); }
