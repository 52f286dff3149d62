/*
 * Fills the ShellCore call table with the core's entry points so front ends reach the core only
 * through it. Most entries point straight at core functions. A few go through local adapters: the
 * battery calls supply the global MemoryMap, a bare byte image is wrapped in a CartridgeFiles
 * record, and the playback rate is written straight into MixerState. BindShellToCore ends by
 * calling InstallCartMediaFiles, after the table is filled.
 */
#include "shell/core_binding.h"

#include <cstring>

#include "core/cartridge/cartridge.h"
#include "core/emulation.h"
#include "core/memory/memory_map.h"
#include "core/persist/battery_ram.h"
#include "core/persist/freeze.h"
#include "core/picture/render_target.h"
#include "core/picture/renderer.h"
#include "core/sound/mixer.h"
#include "shell/cart_media_files.h"
#include "shell/game_files.h"
#include "shell/shell_hooks.h"

namespace {
int LoadBattery(const char* path) { return LoadBatteryRam(MemoryMap, path); }
int SaveBattery(const char* path) { return SaveBatteryRam(MemoryMap, path); }
int SoundInit(int quality, int stereo, int bufferBytes) { return KorSoundInit(quality, stereo, bufferBytes); }
// An image given as bytes: a ZIP archive is told by its signature, gzip by its content.
int LoadCartridgeBytes(const uint8_t* bytes, size_t byteCount)
{
    // The signature is compared only when at least four bytes exist. A shorter image, an empty one
    // included, counts as a plain image.
    const bool zip = byteCount >= 4 && std::memcmp(bytes, "PK\x03\x04", 4) == 0;
    CartridgeFiles files;
    files.Name = zip ? "game.zip" : "game.sfc"; // the name freeze files carry
    // The whole image is a single part. The loader is handed no separate split parts.
    files.Parts.emplace_back(bytes, byteCount);
    return KorLoadCartridgeFromBytes(files);
}
void SetPlaybackRate(uint32_t samplesPerSecond)
{
    // The unsigned rate is narrowed to the mixer's signed field. Typical rates such as 48000 keep
    // their value.
    MixerState.PlaybackRate = static_cast<int32_t>(samplesPerSecond);
}
} // namespace

void BindShellToCore()
{
    ShellCore.LoadCartridge = KorLoadCartridge;
    ShellCore.LoadCartridgeBytes = LoadCartridgeBytes;
    ShellCore.Reset = KorReset;
    ShellCore.LoadBatteryRam = LoadBattery;
    ShellCore.SaveBatteryRam = SaveBattery;
    ShellCore.SavePosition = KorSavePosition;
    ShellCore.LoadPosition = KorLoadPosition;
    ShellCore.SetMute = KorSetMute;
    ShellCore.SoundInit = SoundInit;
    ShellCore.InitGraphics = KorInitGraphics;
    ShellCore.FillSoundBuffer = KorFillSoundBuffer;
    ShellCore.SetPlaybackRate = SetPlaybackRate;
    ShellCore.SetRenderTarget = KorSetRenderTarget;
    ShellCore.EmulateFrame = KorEmulateFrame;
    InstallCartMediaFiles();
}
