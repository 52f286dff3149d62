// The session's battery RAM file, written beside the cartridge. Apart from session.cpp because it
// reports failures to the player (write_report), which the libretro core, whose front end keeps the
// battery RAM itself, does without.
#include <cerrno>

#include "core/memory/memory_map.h"
#include "core/persist/battery_ram.h"
#include "core/persist/side_files.h"
#include "shell/session.h"
#include "shell/shell_hooks.h"
#include "shell/write_report.h"

void SaveSessionBatteryRam()
{
    if (!Session.CartridgeLoaded) return;
    const std::string path = BuildSiblingPath(".srm");
    errno = 0;
    const bool written = ShellCore.SaveBatteryRam(path.c_str()) != 0;
    // Nothing to write is no failure; a failed one is told, and tried again at the next save point.
    if (written || HasBatteryRamFile(MemoryMap)) ReportWriteResult(path, written, errno);
}
