// Core options: the settings the program's Sound, Display and Cycles dialogs offer that make sense
// inside a front end. Values are the front end's texts; the first choice is the default (the
// program's own defaults).
#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "core/sound/apu.h"
#include "core/sound/dsp.h"
#include "core/sound/mixer.h"
#include "shell/libretro/libretro_core.h"

uint32_t FrameSkipOption;

namespace {

const retro_variable OPTIONS[] = {
    {"wrenplayer_interpolation", "Sound interpolation; disabled|enabled"},
    {"wrenplayer_echo", "Sound echo; disabled|enabled"},
    {"wrenplayer_pitch_correction", "Pitch correction; disabled|enabled"},
    {"wrenplayer_transparency", "Transparency; enabled|disabled"},
    {"wrenplayer_frameskip", "Frame skip; 0|1|2|3|4|5|6|7|8|9"},
    {"wrenplayer_cycles", "Cycles (percent); 100|50|60|70|80|90|110|120|130|140|150|175|200|250|300"},
    {nullptr, nullptr},
};

// The option's current text, or null when the front end has none.
const char* Value(const char* key)
{
    retro_variable variable = {key, nullptr};
    if (!FrontEnd.Environment || !FrontEnd.Environment(RETRO_ENVIRONMENT_GET_VARIABLE, &variable))
        return nullptr;
    return variable.value;
}

void SetFlag(const char* key, int32_t& field, bool whenEnabled)
{
    const char* value = Value(key);
    if (!value) return;
    const bool enabled = std::strcmp(value, "enabled") == 0;
    field = enabled == whenEnabled ? 1 : 0;
}

void SetNumber(const char* key, int32_t low, int32_t high, int32_t& field)
{
    const char* value = Value(key);
    if (!value) return;
    const long number = std::strtol(value, nullptr, 10);
    if (number >= low && number <= high) field = static_cast<int32_t>(number);
}

} // namespace

void OfferOptions()
{
    if (FrontEnd.Environment)
        FrontEnd.Environment(RETRO_ENVIRONMENT_SET_VARIABLES, const_cast<retro_variable*>(OPTIONS));
}

void ApplyOptions()
{
    EmuSettingsRecord& s = EmuSettings;
    SetFlag("wrenplayer_interpolation", s.InterpolatedSound, true);
    SetFlag("wrenplayer_echo", s.DisableSoundEcho, false);
    SetFlag("wrenplayer_pitch_correction", s.FixFrequency, true);
    SetFlag("wrenplayer_transparency", s.Transparency, true);
    int32_t frameSkip = static_cast<int32_t>(FrameSkipOption);
    SetNumber("wrenplayer_frameskip", 0, 9, frameSkip);
    FrameSkipOption = static_cast<uint32_t>(frameSkip);
    const int32_t cycles = s.CyclesPercent;
    SetNumber("wrenplayer_cycles", 1, 1000, s.CyclesPercent);
    if (s.CyclesPercent != cycles) KorApplyCyclesPercent();
    // Echo and pitch act at once rather than at the game's next register write.
    KorApplyEchoEnable(APU.DspRegs[DSP_EON]);
    for (int voice = 0; voice < 8; voice++)
        KorSetVoiceStep(voice, DspState.Voices[voice].PitchHz);
}
