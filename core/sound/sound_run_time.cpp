#include "core/sound/sound_run_time.h"

#include <cstdint>

#include "core/sound/apu.h"
#include "core/sound/dsp.h"
#include "core/sound/mixer.h"
#include "core/sound/spc700.h"

namespace {

constexpr int VOICE_WORDS = 7;
constexpr int MIXER_WORDS = 5;
constexpr int SPC_WORDS = 4;
constexpr int TIMER_WORDS = 3;
constexpr size_t WORD_COUNT =
    8 * VOICE_WORDS + MIXER_WORDS + 16 + ECHO_RING_ENTRIES + SPC_WORDS + TIMER_WORDS;
// The mixer holds values fed back into the echo ring within this bound.
constexpr int32_t ECHO_VALUE_LIMIT = 1 << 20;
constexpr int32_t INTERP_STEP_LIMIT = 1 << 22;
// The fastest noise clock of the DSP.
constexpr int32_t NOISE_HZ_LIMIT = 32000;

class WordWriter {
  public:
    explicit WordWriter(uint8_t* out) : Out(out) {}
    void operator()(int64_t value)
    {
        const uint32_t word = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; i++)
            *Out++ = static_cast<uint8_t>(word >> (8 * i));
    }

  private:
    uint8_t* Out;
};

class WordReader {
  public:
    explicit WordReader(const uint8_t* in) : In(in) {}
    int32_t operator()()
    {
        uint32_t word = 0;
        for (int i = 0; i < 4; i++)
            word |= static_cast<uint32_t>(*In++) << (8 * i);
        return static_cast<int32_t>(word);
    }

  private:
    const uint8_t* In;
};

bool Within(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

} // namespace

size_t KorSoundRunTimeBytes() { return WORD_COUNT * 4; }

void KorSaveSoundRunTime(uint8_t* image)
{
    WordWriter put(image);
    for (const Voice& v : DspState.Voices) {
        put(v.EnvFine);
        put(v.NextSample);
        put(v.InterpStep);
        put(v.History[0]);
        put(v.History[1]);
        put(v.NeedDecode);
        put(v.Step);
    }
    put(DspState.NoiseHz);
    put(MixerState.NoiseReg);
    put(MixerState.FirIndex);
    put(DspState.EchoPos);
    put(DspState.EchoLength);
    for (int32_t value : MixerState.FirHistory)
        put(value);
    for (int32_t value : MixerState.EchoRing)
        put(value);
    put(SpcCore.SpcRunning);
    put(SpcCore.PollPc1);
    put(SpcCore.PollPc2);
    put(SpcCore.WakeCount);
    for (int32_t period : APU.TimerPeriod)
        put(period);
}

void KorLoadSoundRunTime(const uint8_t* image)
{
    WordReader get(image);
    for (Voice& v : DspState.Voices) {
        const int32_t envFine = get();
        const int32_t nextSample = get();
        const int32_t interpStep = get();
        const int32_t history0 = get(), history1 = get();
        const int32_t needDecode = get();
        const int32_t step = get();
        // The fine height must be the loaded coarse one; the step only differs when an option
        // changed in between, and then the rebuilt one is right.
        if ((envFine >> 24) == v.Env) v.EnvFine = envFine;
        if (Within(nextSample, INT16_MIN, INT16_MAX)) v.NextSample = static_cast<int16_t>(nextSample);
        if (Within(interpStep, -INTERP_STEP_LIMIT, INTERP_STEP_LIMIT)) v.InterpStep = interpStep;
        v.History[0] = history0;
        v.History[1] = history1;
        if (static_cast<uint32_t>(step) == v.Step) v.NeedDecode = needDecode != 0;
    }
    const int32_t noiseHz = get();
    if (Within(noiseHz, 0, NOISE_HZ_LIMIT)) DspState.NoiseHz = noiseHz;
    MixerState.NoiseReg = static_cast<uint32_t>(get());
    MixerState.FirIndex = static_cast<uint32_t>(get());
    // The ring's contents only belong to the loaded position when its length is the same.
    const int32_t echoPos = get();
    const bool sameRing = get() == DspState.EchoLength && echoPos == DspState.EchoPos;
    for (int32_t& value : MixerState.FirHistory) {
        const int32_t loaded = get();
        if (sameRing && Within(loaded, -ECHO_VALUE_LIMIT, ECHO_VALUE_LIMIT)) value = loaded;
    }
    for (int32_t& value : MixerState.EchoRing) {
        const int32_t loaded = get();
        if (sameRing && Within(loaded, -ECHO_VALUE_LIMIT, ECHO_VALUE_LIMIT)) value = loaded;
    }
    SpcCore.SpcRunning = get() != 0;
    const int32_t poll1 = get(), poll2 = get();
    if (Within(poll1, SPC_NO_POLL, 0xFFFF) && Within(poll2, SPC_NO_POLL, 0xFFFF)) {
        SpcCore.PollPc1 = poll1;
        SpcCore.PollPc2 = poll2;
    }
    const int32_t wakeCount = get();
    if (Within(wakeCount, 0, 1 << 16)) SpcCore.WakeCount = wakeCount;
    // A period of 0 stands for a timer never set up; a running timer needs 1-256.
    for (int timer = 0; timer < 3; timer++) {
        const int32_t loaded = get();
        if (Within(loaded, 1, 256) || (loaded == 0 && !APU.TimerOn[timer])) APU.TimerPeriod[timer] = loaded;
    }
}
