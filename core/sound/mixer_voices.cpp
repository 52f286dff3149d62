// The voices' part of a mixer pass: every sounding voice stepped through the pass and added into
// MixAccum (and EchoAccum when it feeds the echo).
//
// A voice runs in stretches between envelope ticks. Within a stretch its levels are constant, so
// the stepping loop only writes the voice's sample of every frame into a scratch row, and a second
// loop (which the compiler vectorises) scales the row by the levels and adds it in. The frame of a
// tick goes through the whole per-sample step of voice.h. BRR blocks are decoded once per block,
// when the walk reaches them.
#include <cstdint>

#include "core/settings.h"
#include "core/sound/apu.h"
#include "core/sound/brr.h"
#include "core/sound/dsp.h"
#include "core/sound/mixer.h"
#include "core/sound/mixer_loops.h"
#include "core/sound/voice.h"

namespace {

// The voice's sample of every frame of the pass.
int16_t VoiceSamples[MIX_MAX_VALUES];

int32_t Clamp16(int32_t s) { return s > 32767 ? 32767 : s < -32768 ? -32768 : s; }

// Frames from now that leave EnvAcc below $10000 (the tick frame itself not counted), at most `limit`.
int FramesBeforeTick(uint32_t acc, uint32_t rate, int limit)
{
    if (acc > 0xFFFF) return 0;
    if (rate == 0) return limit;
    const uint32_t frames = (0xFFFF - acc) / rate;
    return frames < static_cast<uint32_t>(limit) ? static_cast<int>(frames) : limit;
}

// How a voice walks through its source samples, chosen once per pass.
enum Walk {
    WALK_ANY,         // any step, no interpolation (pitch-modulated voices and the rest)
    WALK_INTERPOLATE, // interpolating at less than one source sample per output sample
    WALK_SKIP,        // 1 to 16 source samples per output sample: a new one every frame
};

// A voice's walk through its source samples, in registers while a stretch runs.
struct Walker {
    uint32_t SubPos, BlockIndex;
    int32_t Sample, Next, InterpStep;

    explicit Walker(const VoiceRun& r)
        : SubPos(r.SubPos), BlockIndex(r.BlockIndex), Sample(r.Sample), Next(r.NextSample),
          InterpStep(r.InterpStep)
    {
    }
    void Save(VoiceRun& r) const
    {
        r.SubPos = SubPos;
        r.BlockIndex = BlockIndex;
        r.Sample = static_cast<int16_t>(Sample);
        r.NextSample = static_cast<int16_t>(Next);
        r.InterpStep = InterpStep;
    }

    // The frames before the first new source sample, at most up to `to`, move by an InterpStep
    // that may come from another pitch or a saved state: clamped. Returns the first frame after.
    int Approach(uint32_t step, int from, int to)
    {
        const uint32_t between = SubPos > 0xFFFF ? 0 : step ? (0xFFFF - SubPos) / step : 0xFFFFFFFF;
        const int end = between < static_cast<uint32_t>(to - from) ? from + static_cast<int>(between) : to;
        for (int f = from; f < end; f++) {
            SubPos += step;
            Sample = Clamp16(Sample + InterpStep);
            VoiceSamples[f] = static_cast<int16_t>(Sample);
        }
        return end;
    }

    // At least one source sample per frame, within the block: the frames from `from` until one
    // leaves the block (returned) or `to`, with the position in the block as one 16.16 word.
    int Skip(uint32_t step, uint32_t blockEnd, const Voice& v, int from, int to)
    {
        if (BlockIndex >= blockEnd) return from;
        uint32_t at = BlockIndex << 16 | SubPos;
        int f = from;
        for (; f < to && ((at + step) >> 16) < blockEnd; f++) {
            at += step;
            Sample = Next;
            Next = v.Block[at >> 16];
            VoiceSamples[f] = static_cast<int16_t>(Sample);
        }
        if (f > from) InterpStep = 0;
        BlockIndex = at >> 16;
        SubPos = at & 0xFFFF;
        return f;
    }

    // A new source sample within the block at `position` (SubPos + freq, at least $10000).
    template <bool Interpolate>
    void NextInBlock(uint32_t index, uint32_t position, uint32_t freq, const Voice& v)
    {
        BlockIndex = index;
        SubPos = position & 0xFFFF;
        Sample = Next;
        Next = v.Block[index];
        InterpStep = 0;
        if (Interpolate) {
            const int64_t toNext = Next - Sample;
            InterpStep = static_cast<int32_t>(toNext * freq / 65536);
            Sample = static_cast<int16_t>(Sample + toNext * SubPos / 65536);
        }
    }

    // A new block, the end of the sample or a noise voice: the record does the work. False when
    // the voice ended; the record then holds the end, EnvAcc included.
    bool Cross(int voice, Voice& v, const VoiceRun& r, uint32_t position, uint32_t freq, bool interpolate,
               int framesDone)
    {
        v.SubPos = position;
        v.BlockIndex = BlockIndex;
        v.Sample = static_cast<int16_t>(Sample);
        v.NextSample = static_cast<int16_t>(Next);
        v.InterpStep = InterpStep;
        if (!KorVoiceCross(voice, v, freq, interpolate)) {
            v.EnvAcc = static_cast<int32_t>(r.EnvAcc + static_cast<uint32_t>(framesDone + 1) * r.EnvRate);
            return false;
        }
        SubPos = v.SubPos;
        BlockIndex = v.BlockIndex;
        Sample = v.Sample;
        Next = v.NextSample;
        InterpStep = v.InterpStep;
        return true;
    }
};

// The per-sample step of voice.h without the envelope, for frames [from, to) in which no tick
// falls, writing the voice's Sample of every frame into VoiceSamples. Returns the frame at which
// the voice ended, or `to`. A modulated voice takes its step from ModWave and never interpolates.
//
// SubPos stays below $10000 (every path that sets it masks it), so a step below one source sample
// moves on by exactly one when it crosses.
//
// An interpolation that starts at a new source sample stays between that sample and the next one
// for as long as the step it was computed for lasts, so only the frames before the first new
// sample need the clamp.
template <Walk Kind, bool Modulated>
int StepVoice(int voice, Voice& v, VoiceRun& r, int from, int to, bool interpolate)
{
    const uint32_t step = v.Step;
    // A noise voice takes every new source sample through the record.
    const uint32_t blockEnd = v.Kind == VOICE_NOISE ? 0 : 16;
    Walker w(r);
    int f = Modulated ? from : w.Approach(step, from, to);
    for (; f < to; f++) {
        if (Kind == WALK_SKIP) {
            f = w.Skip(step, blockEnd, v, f, to);
            if (f == to) break;
        }
        const uint32_t freq = Modulated ? KorModulatedStep(step, MixerState.ModWave[f]) : step;
        const uint32_t position = w.SubPos + freq;
        if (Kind != WALK_SKIP && position < 0x10000) {
            w.SubPos = position;
            w.Sample = Modulated ? Clamp16(w.Sample + w.InterpStep) : w.Sample + w.InterpStep;
        } else if (const uint32_t index = w.BlockIndex + (Kind == WALK_INTERPOLATE ? 1 : position >> 16);
                   index < blockEnd) {
            w.NextInBlock<Kind == WALK_INTERPOLATE>(index, position, freq, v);
        } else if (index - 16 < blockEnd && !v.LastBlock) {
            // Into the next block, which is no loop or end: decoded here.
            KorDecodeBlock(v);
            w.NextInBlock<Kind == WALK_INTERPOLATE>(index - 16, position, freq, v);
        } else if (!w.Cross(voice, v, r, position, freq, interpolate, f - from)) {
            return f;
        }
        VoiceSamples[f] = static_cast<int16_t>(w.Sample);
    }
    r.EnvAcc += static_cast<uint32_t>(to - from) * r.EnvRate;
    w.Save(r);
    return to;
}

// The sums wrap like the 32-bit adds they stand for.
inline void Add(int32_t& total, int32_t value)
{
    total = static_cast<int32_t>(static_cast<uint32_t>(total) + static_cast<uint32_t>(value));
}

inline void AddValue(int j, int32_t sample, int16_t level, int32_t* __restrict sum)
{
    Add(sum[j], KorDiv128(sample * level));
}

// VoiceSamples[from, to) at the voice's levels into `sum`. Levels and samples are 16-bit, so that
// the products are the widening 16-bit multiplies of the vector unit.
template <bool Stereo>
KOR_MIXER_LOOP void AddLevels(int from, int to, int16_t left, int16_t right, int32_t* __restrict sum)
{
    const int16_t* __restrict samples = VoiceSamples;
    int f = from;
    if (Stereo) {
        // Eight frames at a time, with the levels laid out as the values are.
        int16_t levels[16];
        for (int k = 0; k < 16; k += 2) {
            levels[k] = left;
            levels[k + 1] = right;
        }
        for (; f + 8 <= to; f += 8)
            for (int k = 0; k < 16; k++)
                AddValue(2 * f + k, samples[f + k / 2], levels[k], sum);
        for (; f < to; f++) {
            AddValue(2 * f, samples[f], left, sum);
            AddValue(2 * f + 1, samples[f], right, sum);
        }
    } else {
        for (; f < to; f++)
            AddValue(f, samples[f], left, sum);
    }
}

// The levels come from the record: only an envelope tick changes them, and it writes them there.
// In stereo `reversed` swaps the two values of a frame. The voices that feed the echo are summed
// in EchoAccum, the others in MixAccum; the output adds the two.
template <bool Stereo, bool FeedsEcho> void AddVoice(int from, int to, const Voice& v, bool reversed)
{
    const int16_t first = Stereo && reversed ? v.LevelR : v.LevelL;
    const int16_t second = reversed ? v.LevelL : v.LevelR;
    AddLevels<Stereo>(from, to, first, second, FeedsEcho ? MixerState.EchoAccum : MixerState.MixAccum);
}

template <bool Stereo, bool FeedsEcho, Walk Kind, bool PitchMod>
void MixVoice(int voice, Voice& v, int frames, bool reversed, bool modulated, bool feedsNext,
              bool interpolate)
{
    VoiceRun r;
    r.Load(v);
    int f = 0;
    while (true) {
        const int to = f + FramesBeforeTick(r.EnvAcc, r.EnvRate, frames - f);
        const int end = PitchMod && modulated ? StepVoice<WALK_ANY, true>(voice, v, r, f, to, interpolate)
                                              : StepVoice<Kind, false>(voice, v, r, f, to, interpolate);
        AddVoice<Stereo, FeedsEcho>(f, end, v, reversed);
        if (PitchMod && feedsNext)
            for (int i = f; i < end; i++)
                MixerState.ModWave[i] = VoiceSamples[i] * r.Env;
        if (end < to) return; // the voice ended; its record holds the end
        f = to;
        if (f == frames) break;
        // The frame of an envelope tick: the whole step, then the new levels.
        const uint32_t freq =
            PitchMod && modulated ? KorModulatedStep(v.Step, MixerState.ModWave[f]) : v.Step;
        if (!KorVoiceRunStep(voice, v, r, freq, interpolate)) return;
        VoiceSamples[f] = r.Sample;
        AddVoice<Stereo, FeedsEcho>(f, f + 1, v, reversed);
        if (PitchMod && feedsNext) MixerState.ModWave[f] = r.Sample * r.Env;
        f++;
    }
    r.Store(v);
}

using MixVoiceFn = void (*)(int, Voice&, int, bool, bool, bool, bool);
// By feeding the echo, the walk and pitch modulation (in or out).
template <bool Stereo, bool FeedsEcho, bool PitchMod>
constexpr MixVoiceFn MixVoiceWalks[3] = {
    MixVoice<Stereo, FeedsEcho, WALK_ANY, PitchMod>,
    MixVoice<Stereo, FeedsEcho, WALK_INTERPOLATE, PitchMod>,
    MixVoice<Stereo, FeedsEcho, WALK_SKIP, PitchMod>,
};
template <bool Stereo>
constexpr const MixVoiceFn* MixVoiceKinds[2][2] = {
    {MixVoiceWalks<Stereo, false, false>, MixVoiceWalks<Stereo, false, true>},
    {MixVoiceWalks<Stereo, true, false>, MixVoiceWalks<Stereo, true, true>},
};

template <bool Stereo> void MixVoices(int values)
{
    const int frames = Stereo ? (values + 1) / 2 : values;
    const bool reversed = Stereo && EmuSettings.ReverseStereo;
    // A voice is pitch-modulated when its PMON bit is set and its NON bit clear.
    const int modulatedVoices = DspState.PitchModVoices & ~APU.DspRegs[DSP_NON];
    for (int voice = 0; voice < 8; voice++) {
        Voice& v = DspState.Voices[voice];
        if (v.Stage == STAGE_SILENT || !((MixerState.VoiceMask >> voice) & 1)) continue;
        const bool modulated = (modulatedVoices >> voice) & 1;
        const bool feedsNext = voice < 7 && ((modulatedVoices >> (voice + 1)) & 1);
        const bool interpolate = EmuSettings.InterpolatedSound && !modulated;
        if (v.NeedDecode) KorVoiceStartCall(v, interpolate);
        const bool feedsEcho = v.EchoTarget == MixerState.EchoAccum;
        // Skipping keeps the position in the block in one word: up to 16 source samples a frame.
        const Walk walk = v.Step >= 0x10000 ? (v.Step < 0x100000 ? WALK_SKIP : WALK_ANY)
                          : interpolate     ? WALK_INTERPOLATE
                                            : WALK_ANY;
        MixVoiceKinds<Stereo>[feedsEcho][modulated || feedsNext][walk](voice, v, frames, reversed, modulated,
                                                                       feedsNext, interpolate);
    }
}

} // namespace

void KorMixVoicesMono(int values) { MixVoices<false>(values); }
void KorMixVoicesStereo(int values) { MixVoices<true>(values); }
