// A small libretro front end for the tests: loads the core library with dlopen, answers its
// environment calls, feeds a scripted pad and keeps what each frame produced.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "shell/libretro/libretro_api.h"

struct LibretroCore {
    void* Handle = nullptr;
    void (*SetEnvironment)(retro_environment_t);
    void (*SetVideoRefresh)(retro_video_refresh_t);
    void (*SetAudioSample)(retro_audio_sample_t);
    void (*SetAudioSampleBatch)(retro_audio_sample_batch_t);
    void (*SetInputPoll)(retro_input_poll_t);
    void (*SetInputState)(retro_input_state_t);
    void (*Init)();
    void (*Deinit)();
    unsigned (*ApiVersion)();
    void (*GetSystemInfo)(retro_system_info*);
    void (*GetSystemAvInfo)(retro_system_av_info*);
    void (*SetControllerPortDevice)(unsigned, unsigned);
    void (*Reset)();
    void (*Run)();
    size_t (*SerializeSize)();
    bool (*Serialize)(void*, size_t);
    bool (*Unserialize)(const void*, size_t);
    void (*CheatReset)();
    void (*CheatSet)(unsigned, bool, const char*);
    bool (*LoadGame)(const retro_game_info*);
    void (*UnloadGame)();
    unsigned (*GetRegion)();
    void* (*GetMemoryData)(unsigned);
    size_t (*GetMemorySize)(unsigned);
};

// What the front end saw of the core.
struct FrontEndLog {
    int PixelFormat = -1;
    std::map<std::string, std::string> OptionDefinitions; // key -> "Description; a|b|c"
    std::map<std::string, std::string> OptionValues;      // what GET_VARIABLE answers
    bool OptionsChanged = false;
    // The last picture: RGB565, 256 wide.
    std::vector<uint16_t> Picture;
    unsigned PictureWidth = 0, PictureHeight = 0;
    int PicturesNull = 0;
    // Interleaved samples of every frame since the last clear, and the stereo samples per frame.
    std::vector<int16_t> Samples;
    std::vector<size_t> SamplesPerFrame;
    // Pad 1's buttons (RetroPad ids as bits) for the next frames, and whether the front end
    // answers with all of them at once (GET_INPUT_BITMASKS).
    uint32_t Buttons = 0;
    bool OfferBitmasks = false;
    bool BitmasksAsked = false;
    // Whether the front end can show the previous picture again (GET_CAN_DUPE).
    bool CanDupe = false;
};

extern LibretroCore Core;
extern FrontEndLog Seen;

// Opens the library, hands it the callbacks and initialises it once per process; false with a
// message when the library cannot be opened.
bool OpenCore(std::string& error);
// One frame: its picture and samples are appended to Seen.
void RunFrame();
// Loads a cartridge by path (data empty) or from its bytes (path may be null).
bool LoadGamePath(const std::string& path);
bool LoadGameData(const std::vector<uint8_t>& data, const char* path = nullptr);
