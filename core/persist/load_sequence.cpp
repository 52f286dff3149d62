/*
 * These are the loading steps that every freeze layout shares. A loader reads the header line and
 * the NAM block, stages the raw memory blocks into vectors, and copies them over the machine only
 * from inside the LoadedParts it gives KorApplyLoadedParts. That function resets and mutes the
 * machine, then runs the parts in a fixed order, with range checks and rebuilds after each group.
 * Because the parts may store raw file values, the order of the steps there matters.
 */
#include "core/persist/load_sequence.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/coproc/c4.h"
#include "core/coproc/rtc4513.h"
#include "core/coproc/sdd1.h"
#include "core/coproc/spc7110.h"
#include "core/coproc/srtc.h"
#include "core/cpu/cpu.h"
#include "core/emulation.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/persist/freeze_checks.h"
#include "core/platform.h"
#include "core/settings.h"
#include "core/sound/apu.h"
#include "core/sound/dsp.h"
#include "core/sound/mixer.h"

namespace {

constexpr uint32_t HEADER_LINE_BYTES = 14;
constexpr uint32_t MAGIC_BYTES = 8;
constexpr uint32_t NAME_BLOCK_MAX_BYTES = 1024;

// Pending work that survives a load: bits $200, $004, $002 and $001 of PendingFlags.
constexpr uint32_t PENDING_KEPT_ACROSS_LOAD = 0x207;

// Files were written with either separator.
std::string BaseName(const std::string& path)
{
    // This finds the last separator of either kind, so a path such as "games\a.sfc" and one such
    // as "games/a.sfc" both give "a.sfc".
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int KorReadHeaderLine(FreezeInput& input, const char* magic)
{
    uint8_t header[HEADER_LINE_BYTES];
    if (input.Read(header, HEADER_LINE_BYTES) != HEADER_LINE_BYTES) return -1;
    if (std::memcmp(header, magic, MAGIC_BYTES) != 0) return -1;
    int version = 0;
    // After the 8-byte magic and one separator byte, the digits at positions 9 to 13 form the
    // version, stopping at the first non-digit. For example, ":0011\n" gives 11, and a line with
    // no digits gives 0.
    for (uint32_t i = MAGIC_BYTES + 1; i < HEADER_LINE_BYTES && header[i] >= '0' && header[i] <= '9'; i++)
        version = version * 10 + (header[i] - '0');
    return version;
}

bool KorReadNameBlock(FreezeInput& input)
{
    std::vector<uint8_t> name;
    if (KorReadBlock(input, "NAM", NAME_BLOCK_MAX_BYTES, name) != 1) return false;
    const std::string stored(reinterpret_cast<const char*>(name.data()),
                             strnlen(reinterpret_cast<const char*>(name.data()), name.size()));
    // Either the full stored name or its base name must match. A mismatch only warns, so the file
    // still loads.
    if (stored != MemoryMap.RomFileName && BaseName(stored) != BaseName(MemoryMap.RomFileName))
        KorNotify(NOTIFY_WARNING, MESSAGE_OTHER_CARTRIDGES_FILE,
                  "Current loaded ROM image doesn't match that required by freeze-game file.");
    return true;
}

std::vector<MemoryBlock> KorMemoryBlocks(uint32_t batteryRamBytes)
{
    return {{"VRA", MemoryMap.VideoRam, VIDEO_RAM_BYTES},
            {"RAM", MemoryMap.WorkRam, WORK_RAM_BYTES},
            {"SRA", MemoryMap.BatteryRam, std::min(batteryRamBytes, BATTERY_RAM_BYTES)},
            {"FIL", MemoryMap.RegisterShadow, REGISTER_SHADOW_BYTES}};
}

bool KorReadMemoryBlocks(FreezeInput& input, const std::vector<MemoryBlock>& blocks,
                         std::vector<uint8_t>* staged)
{
    for (size_t i = 0; i < blocks.size(); i++)
        if (KorReadBlock(input, blocks[i].Tag, blocks[i].Bytes, staged[i]) != 1) return false;
    return true;
}

void KorApplyMemoryBlocks(const std::vector<MemoryBlock>& blocks, const std::vector<uint8_t>* staged)
{
    for (size_t i = 0; i < blocks.size(); i++)
        std::memcpy(blocks[i].Memory, staged[i].data(), std::min<size_t>(staged[i].size(), blocks[i].Bytes));
}

void KorApplyLoadedParts(const LoadedParts& parts)
{
    // PendingFlags is kept from before the reset. After the loaded CPU is applied, only bits in
    // 0x207 are ORed back in: kept 0x205 with loaded 0x010 gives 0x215.
    const uint32_t keptPending = CPU.PendingFlags;
    KorReset();
    KorSetMute(1);

    parts.Cpu();
    KorCheckLoadedCpu();
    KorApplyFastRomCost();
    CPU.PendingFlags |= keptPending & PENDING_KEPT_ACROSS_LOAD;

    parts.Picture();
    KorCheckLoadedPpu();
    KorCheckLoadedDma();
    KorRefreshLoadedPicture();

    parts.Memory();

    if (parts.Sound()) {
        KorSpcAfterLoad();
    } else {
        EmuSettings.SoundEmulation = 0;
        SpcCore.SpcRunning = 0;
    }
    // This member may be an empty std::function, so it is tested before the call; the other parts
    // are called unchecked.
    if (parts.Coprocessors) parts.Coprocessors();
    if (EmuSettings.C4) KorC4AfterLoad();

    KorSoundAfterLoad();
    KorResumeLoadedTiming();
    if (EmuSettings.SRtc) KorSrtcLoadState();
    KorRtc4513LoadState();
    if (EmuSettings.Spc7110) KorSpc7110Restore();
    // The S-DD1's ROM windows follow the restored $4804-$4807; the fetch pointer may sit in them.
    if (EmuSettings.Sdd1) {
        // The S-DD1's windows are restored before the cached fetch window is dropped and CPU
        // dispatch is rebuilt from them.
        KorSdd1Restore();
        KorForgetFetchWindow();
        KorRebuildCpuDispatch();
    }
}
