// The libretro entry points: the core started once per library load, a cartridge per game, one
// frame per retro_run (input, emulation, picture, sound), and the machine's memories for the front
// end, which keeps battery RAM, the clock and save states itself.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "core/cartridge/cartridge.h"
#include "core/core.h"
#include "core/emulation.h"
#include "core/io/controllers.h"
#include "core/memory/memory_map.h"
#include "core/persist/battery_ram.h"
#include "core/picture/frame_buffer.h"
#include "core/picture/render_state.h"
#include "core/sound/sdsp.h"
#include "shell/libretro/libretro_core.h"
#include "shell/session.h"
#include "shell/shell_hooks.h"
#include "shell/version.h"

FrontEndCallbacks FrontEnd;

namespace {

bool CoreStarted;
bool GameLoaded;
bool FrameDrawn;
bool CanDupe;
bool InputBitmasks;
uint32_t PortDevice[2] = {RETRO_DEVICE_JOYPAD, RETRO_DEVICE_JOYPAD};
uint32_t PadWords[2];

void Log(retro_log_level level, const char* text)
{
    if (FrontEnd.Log) FrontEnd.Log(level, "[Wrenplayer] %s\n", text);
}

// RetroPad button n is bit $8000 >> n of the pad word: B, Y, Select, Start, Up, Down, Left, Right,
// A, X, L, R are in the same order on both.
constexpr unsigned PAD_BUTTONS = 12;

uint32_t ReadRetroPad(unsigned port)
{
    if (!FrontEnd.InputState || PortDevice[port] == RETRO_DEVICE_NONE) return 0;
    uint32_t pressed = 0;
    if (InputBitmasks) {
        pressed = static_cast<uint16_t>(
            FrontEnd.InputState(port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_MASK));
    } else {
        for (unsigned id = 0; id < PAD_BUTTONS; id++)
            if (FrontEnd.InputState(port, RETRO_DEVICE_JOYPAD, 0, id)) pressed |= 1u << id;
    }
    uint32_t word = PAD_CONNECTED;
    for (unsigned id = 0; id < PAD_BUTTONS; id++)
        if ((pressed >> id) & 1) word |= 0x8000u >> id;
    return word;
}

uint32_t PolledPad(int pad) { return pad >= 0 && pad < 2 ? PadWords[pad] : 0; }

bool NoteFrameDrawn()
{
    FrameDrawn = true;
    return true;
}

// The session's fixed frame-skip rule: one drawn frame, then FrameSkipOption skipped ones.
void SkipFrames() { ApplyFrameSkip(false, FrameSkipOption, 0.0); }

void Notify(int kind, int, const char* text)
{
    if (!text || !*text) return;
    std::string line = text;
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    Log(kind >= 4 ? RETRO_LOG_WARN : RETRO_LOG_INFO, line.c_str());
}

// The battery clocks run with the host's time (the shell's hooks are not linked into the core).
int64_t HostSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

void HookPlatform()
{
    // The core through the session's binding (which also finds chip program files); no settings
    // file, so the default table does not matter.
    OpenSession(DefaultTable::Desktop);
    KorResetPlatformHooks();
    Platform.ReadPad = PolledPad;
    Platform.PresentFrame = NoteFrameDrawn;
    Platform.UpdateFrameSkip = SkipFrames;
    Platform.Notify = Notify;
    Platform.HostSeconds = HostSeconds;
    // Battery RAM is the front end's to save: SaveBatteryRamNow stays a no-op.
}

bool LoadCartridgeFrom(const retro_game_info* game)
{
    if (game->path && *game->path && access(game->path, R_OK) == 0) return LoadSessionCartridge(game->path);
    // A game given as bytes loads from them, with no file written.
    return LoadSessionCartridge(static_cast<const uint8_t*>(game->data), game->data ? game->size : 0);
}

} // namespace

RETRO_API void retro_set_environment(retro_environment_t environment)
{
    FrontEnd.Environment = environment;
    retro_log_callback logging{};
    FrontEnd.Log = environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &logging) ? logging.log : nullptr;
    OfferOptions();
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t video) { FrontEnd.Video = video; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t sample) { FrontEnd.AudioSample = sample; }
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t batch) { FrontEnd.AudioBatch = batch; }
RETRO_API void retro_set_input_poll(retro_input_poll_t poll) { FrontEnd.InputPoll = poll; }
RETRO_API void retro_set_input_state(retro_input_state_t state) { FrontEnd.InputState = state; }

RETRO_API void retro_init(void)
{
    if (CoreStarted) return;
    // As the program starts the core: sound emulation on, 16-bit samples, colour math on.
    KorInitSettings(1, 1, 1);
    CoreStarted = KorStartCore() == 1;
    KorSdspEnable(true); // the chip's DSP makes the sound, handed over at 32 kHz
    if (!CoreStarted) Log(RETRO_LOG_ERROR, "Wrenplayer failed to initialize");
    HookPlatform();
}

RETRO_API void retro_deinit(void)
{
    if (!CoreStarted) return;
    retro_unload_game();
    KorStopCore();
    KorResetPlatformHooks();
    CoreStarted = false;
}

RETRO_API unsigned retro_api_version(void) { return RETRO_API_VERSION; }

RETRO_API void retro_get_system_info(retro_system_info* info)
{
    std::memset(info, 0, sizeof *info);
    info->library_name = "Wrenplayer";
    info->library_version = WrenplayerVersion;
    info->valid_extensions = "sfc|smc|swc|fig|bin|gz|zip";
    info->need_fullpath = false;
    // The loader opens ZIP archives itself, including the methods before deflate.
    info->block_extract = true;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info)
{
    std::memset(info, 0, sizeof *info);
    info->geometry.base_width = FRAME_WIDTH;
    info->geometry.base_height = GameLoaded ? SessionPictureLines() : PICTURE_LINES_NORMAL;
    info->geometry.max_width = FRAME_WIDTH;
    info->geometry.max_height = FRAME_MAX_LINES;
    info->geometry.aspect_ratio = 4.0f / 3.0f;
    info->timing.fps = ConsoleFramesPerSecond(GameLoaded && EmuSettings.Pal);
    info->timing.sample_rate = LIBRETRO_SAMPLE_RATE;
}

RETRO_API void retro_set_controller_port_device(unsigned port, unsigned device)
{
    if (port < 2) PortDevice[port] = device == RETRO_DEVICE_NONE ? RETRO_DEVICE_NONE : RETRO_DEVICE_JOYPAD;
}

RETRO_API void retro_reset(void)
{
    if (!GameLoaded) return;
    ShellCore.Reset();
    StartLibretroSound();
}

RETRO_API void retro_run(void)
{
    if (!GameLoaded) return;
    bool changed = false;
    if (FrontEnd.Environment && FrontEnd.Environment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &changed) &&
        changed)
        ApplyOptions();
    if (FrontEnd.InputPoll) FrontEnd.InputPoll();
    PadWords[0] = ReadRetroPad(0);
    PadWords[1] = ReadRetroPad(1);
    ClockBeforeFrame();
    FrameDrawn = false;
    ShellCore.EmulateFrame();
    ClockAfterFrame();
    if (FrontEnd.Video) {
        const bool show = FrameDrawn || !CanDupe;
        FrontEnd.Video(show ? FrameBuffer : nullptr, FRAME_WIDTH, SessionPictureLines(),
                       FRAME_WIDTH * sizeof(uint16_t));
    }
    DeliverFrameSound();
}

RETRO_API bool retro_load_game(const retro_game_info* game)
{
    if (!CoreStarted || !game || !FrontEnd.Environment) return false;
    retro_unload_game();
    retro_pixel_format format = RETRO_PIXEL_FORMAT_RGB565;
    if (!FrontEnd.Environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
        Log(RETRO_LOG_ERROR, "the front end cannot take RGB565 pictures");
        return false;
    }
    CanDupe = false;
    FrontEnd.Environment(RETRO_ENVIRONMENT_GET_CAN_DUPE, &CanDupe);
    InputBitmasks = FrontEnd.Environment(RETRO_ENVIRONMENT_GET_INPUT_BITMASKS, nullptr);
    static const retro_input_descriptor descriptors[] = {
#define PAD_BUTTON(port, id, text) {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_##id, text}
#define PAD(port)                                                                                            \
    PAD_BUTTON(port, LEFT, "D-Pad Left"), PAD_BUTTON(port, UP, "D-Pad Up"),                                  \
        PAD_BUTTON(port, DOWN, "D-Pad Down"), PAD_BUTTON(port, RIGHT, "D-Pad Right"),                        \
        PAD_BUTTON(port, B, "B"), PAD_BUTTON(port, A, "A"), PAD_BUTTON(port, X, "X"),                        \
        PAD_BUTTON(port, Y, "Y"), PAD_BUTTON(port, L, "L"), PAD_BUTTON(port, R, "R"),                        \
        PAD_BUTTON(port, SELECT, "Select"), PAD_BUTTON(port, START, "Start")
        PAD(0),
        PAD(1),
        {0, 0, 0, 0, nullptr},
#undef PAD
#undef PAD_BUTTON
    };
    FrontEnd.Environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS,
                         const_cast<retro_input_descriptor*>(descriptors));

    HookPlatform();
    ApplyOptions();
    if (!LoadCartridgeFrom(game)) {
        Log(RETRO_LOG_ERROR, "the cartridge image cannot be loaded");
        return false;
    }
    // As "Load ROM" with no battery RAM file: the front end puts its saved RAM in afterwards.
    LoadSessionBatteryRam(false);
    ClockAfterFrame();
    StartLibretroSound();
    DrawNextFrame();
    GameLoaded = true;
    FixStateImageSize();
    return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

RETRO_API void retro_unload_game(void)
{
    if (!GameLoaded) return;
    ClearLibretroCheats();
    GameLoaded = false;
}

RETRO_API unsigned retro_get_region(void) { return EmuSettings.Pal ? RETRO_REGION_PAL : RETRO_REGION_NTSC; }

RETRO_API void* retro_get_memory_data(unsigned id)
{
    if (!GameLoaded) return nullptr;
    switch (id) {
    case RETRO_MEMORY_SAVE_RAM:
        return BatteryRamFileBytes(MemoryMap.BatteryRamSizeCode) ? MemoryMap.BatteryRam : nullptr;
    case RETRO_MEMORY_RTC: return ClockImage();
    case RETRO_MEMORY_SYSTEM_RAM: return MemoryMap.WorkRam;
    case RETRO_MEMORY_VIDEO_RAM: return MemoryMap.VideoRam;
    default: return nullptr;
    }
}

RETRO_API size_t retro_get_memory_size(unsigned id)
{
    if (!GameLoaded) return 0;
    switch (id) {
    case RETRO_MEMORY_SAVE_RAM: return BatteryRamFileBytes(MemoryMap.BatteryRamSizeCode);
    case RETRO_MEMORY_RTC: return ClockImageBytes();
    case RETRO_MEMORY_SYSTEM_RAM: return WORK_RAM_BYTES;
    case RETRO_MEMORY_VIDEO_RAM: return VIDEO_RAM_BYTES;
    default: return 0;
    }
}

RETRO_API size_t retro_serialize_size(void) { return GameLoaded ? StateImageBytes() : 0; }
RETRO_API bool retro_serialize(void* data, size_t size)
{
    return GameLoaded && data && WriteStateImage(static_cast<uint8_t*>(data), size);
}
RETRO_API bool retro_unserialize(const void* data, size_t size)
{
    return GameLoaded && data && ReadStateImage(static_cast<const uint8_t*>(data), size);
}

RETRO_API void retro_cheat_reset(void) { ClearLibretroCheats(); }

RETRO_API void retro_cheat_set(unsigned, bool enabled, const char* code)
{
    if (GameLoaded && enabled && code) AddLibretroCheats(code);
}
