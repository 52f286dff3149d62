/*
 * Loads the core library once with dlopen, resolves every retro_* entry point into the global Core
 * table, then registers this file's callbacks so that whatever the core reports lands in the
 * global Seen log. Environment answers the pixel format, option definitions and lookups, the
 * option change flag, and the dupe and bitmask queries. Video keeps the latest picture, and the
 * audio callbacks add to the current frame's sample count. OpenCore must succeed before RunFrame
 * or a loader is called, and RunFrame opens the per-frame count that the audio callbacks add to.
 */
#include "tests/libretro/libretro_front_end.h"

#include <dlfcn.h>

#include <cstring>

LibretroCore Core;
FrontEndLog Seen;

namespace {

bool Environment(unsigned command, void* data)
{
    switch (command) {
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
        // The requested format is recorded whatever it is, but only RGB565 is accepted.
        Seen.PixelFormat = *static_cast<const int*>(data);
        return Seen.PixelFormat == RETRO_PIXEL_FORMAT_RGB565;
    case RETRO_ENVIRONMENT_SET_VARIABLES:
        // The core's list ends at the entry whose key is null.
        for (const retro_variable* v = static_cast<const retro_variable*>(data); v->key; v++) {
            Seen.OptionDefinitions[v->key] = v->value;
            // The first choice after "; " is the default.
            const std::string text = v->value;
            // Example: "Echo; disabled|enabled" gives start 6 and '|' at 14, so substr(6, 8) is
            // "disabled". With no '|', find returns npos and substr takes the rest of the text.
            const size_t start = text.find("; ") + 2;
            Seen.OptionValues[v->key] = text.substr(start, text.find('|', start) - start);
        }
        return true;
    case RETRO_ENVIRONMENT_GET_VARIABLE: {
        retro_variable* v = static_cast<retro_variable*>(data);
        const auto found = Seen.OptionValues.find(v->key);
        // The answer points into the map's string, and an unknown key answers null and false.
        v->value = found == Seen.OptionValues.end() ? nullptr : found->second.c_str();
        return v->value != nullptr;
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
        *static_cast<bool*>(data) = Seen.OptionsChanged;
        // Cleared after reporting, so each change in OptionsChanged is seen by one query only.
        Seen.OptionsChanged = false;
        return true;
    // Descriptors are accepted and discarded.
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS: return true;
    case RETRO_ENVIRONMENT_GET_CAN_DUPE: *static_cast<bool*>(data) = Seen.CanDupe; return true;
    // The question is logged even when OfferBitmasks makes the answer false.
    case RETRO_ENVIRONMENT_GET_INPUT_BITMASKS: Seen.BitmasksAsked = true; return Seen.OfferBitmasks;
    default: return false;
    }
}

void Video(const void* data, unsigned width, unsigned height, size_t pitch)
{
    // A null picture is counted, and the previous Picture and its size stay as they were.
    if (!data) {
        Seen.PicturesNull++;
        return;
    }
    Seen.PictureWidth = width;
    Seen.PictureHeight = height;
    // Picture is packed at width pixels per row, while source rows are pitch bytes apart, so each
    // row copies width * 2 bytes of 16-bit pixels.
    Seen.Picture.resize(static_cast<size_t>(width) * height);
    for (unsigned y = 0; y < height; y++)
        std::memcpy(&Seen.Picture[y * width], static_cast<const uint8_t*>(data) + y * pitch, width * 2);
}

void AudioSample(int16_t left, int16_t right)
{
    Seen.Samples.push_back(left);
    Seen.Samples.push_back(right);
    // back() needs the slot RunFrame pushes, and the count is in stereo pairs.
    Seen.SamplesPerFrame.back()++;
}

size_t AudioBatch(const int16_t* data, size_t frames)
{
    // Each frame is a stereo pair, so frames * 2 values are appended.
    Seen.Samples.insert(Seen.Samples.end(), data, data + frames * 2);
    Seen.SamplesPerFrame.back() += frames;
    return frames;
}

void InputPoll() {}

int16_t InputState(unsigned port, unsigned device, unsigned, unsigned id)
{
    // Only pad 1's joypad has buttons. Other ports and devices read 0.
    if (port != 0 || device != RETRO_DEVICE_JOYPAD) return 0;
    if (id == RETRO_DEVICE_ID_JOYPAD_MASK && Seen.OfferBitmasks) return static_cast<int16_t>(Seen.Buttons);
    // One bit per RetroPad id. For example, Buttons 0x0100 gives 1 for id 8 and 0 for id 0.
    return id < 16 ? (Seen.Buttons >> id) & 1 : 0;
}

template <typename Function> bool Bind(Function& function, const char* name, std::string& error)
{
    function = reinterpret_cast<Function>(dlsym(Core.Handle, name));
    // A missing symbol leaves the pointer null and appends its name to the error.
    if (!function) error += std::string(" missing ") + name;
    return function != nullptr;
}

} // namespace

bool OpenCore(std::string& error)
{
    if (Core.Handle) return true;
    void* handle = dlopen(WRENPLAYER_LIBRETRO_CORE, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error = dlerror();
        return false;
    }
    Core.Handle = handle;
    // &= keeps binding after a failure, so error lists every missing symbol, not just the first.
    bool ok = true;
    ok &= Bind(Core.SetEnvironment, "retro_set_environment", error);
    ok &= Bind(Core.SetVideoRefresh, "retro_set_video_refresh", error);
    ok &= Bind(Core.SetAudioSample, "retro_set_audio_sample", error);
    ok &= Bind(Core.SetAudioSampleBatch, "retro_set_audio_sample_batch", error);
    ok &= Bind(Core.SetInputPoll, "retro_set_input_poll", error);
    ok &= Bind(Core.SetInputState, "retro_set_input_state", error);
    ok &= Bind(Core.Init, "retro_init", error);
    ok &= Bind(Core.Deinit, "retro_deinit", error);
    ok &= Bind(Core.ApiVersion, "retro_api_version", error);
    ok &= Bind(Core.GetSystemInfo, "retro_get_system_info", error);
    ok &= Bind(Core.GetSystemAvInfo, "retro_get_system_av_info", error);
    ok &= Bind(Core.SetControllerPortDevice, "retro_set_controller_port_device", error);
    ok &= Bind(Core.Reset, "retro_reset", error);
    ok &= Bind(Core.Run, "retro_run", error);
    ok &= Bind(Core.SerializeSize, "retro_serialize_size", error);
    ok &= Bind(Core.Serialize, "retro_serialize", error);
    ok &= Bind(Core.Unserialize, "retro_unserialize", error);
    ok &= Bind(Core.CheatReset, "retro_cheat_reset", error);
    ok &= Bind(Core.CheatSet, "retro_cheat_set", error);
    ok &= Bind(Core.LoadGame, "retro_load_game", error);
    ok &= Bind(Core.UnloadGame, "retro_unload_game", error);
    ok &= Bind(Core.GetRegion, "retro_get_region", error);
    ok &= Bind(Core.GetMemoryData, "retro_get_memory_data", error);
    ok &= Bind(Core.GetMemorySize, "retro_get_memory_size", error);
    if (!ok) return false;
    // The callbacks are handed over before Init, so they are in place when Init runs.
    Core.SetEnvironment(Environment);
    Core.SetVideoRefresh(Video);
    Core.SetAudioSample(AudioSample);
    Core.SetAudioSampleBatch(AudioBatch);
    Core.SetInputPoll(InputPoll);
    Core.SetInputState(InputState);
    Core.Init();
    return true;
}

void RunFrame()
{
    // A zeroed slot is pushed first because the audio callbacks add to
    // Seen.SamplesPerFrame.back().
    Seen.SamplesPerFrame.push_back(0);
    Core.Run();
}

bool LoadGamePath(const std::string& path)
{
    // Value-initialised, so data, size and meta are null or zero and only the path is given.
    retro_game_info game{};
    game.path = path.c_str();
    return Core.LoadGame(&game);
}

bool LoadGameData(const std::vector<uint8_t>& data, const char* path)
{
    retro_game_info game{};
    game.path = path;
    // data points into the caller's vector, and size is its length in bytes.
    game.data = data.data();
    game.size = data.size();
    return Core.LoadGame(&game);
}
