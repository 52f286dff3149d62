// The sound mixer: voices into PCM blocks, with the echo unit.
//
// Hardware: the DSP sums the eight voices at 32 kHz into the main output and, for the voices
// enabled in EON, into the echo input; the echo unit delays its input by 16 ms x EDL, filters
// what comes back through an 8-tap FIR (COEF), mixes it into the output at EVOL and back into the
// delay at EFB; MVOL scales the voices.
// Simplifications: the mixer is pulled a block at a time by the platform's audio pump, at the
// output rate instead of 32 kHz, in 32-bit integers: voice output = sample x level / 128, output =
// voices x master + echo x echo volume, then / 128 (16-bit) or / 32768 (8-bit) with clamping. The
// echo ring is host memory (ESA is ignored), sized for the output rate; the FIR is skipped when
// the taps are the identity. Values fed back into the ring are held within +-2^20 so that an
// unstable filter saturates instead of overflowing.
#include "core/sound/mixer.h"
#include "core/sound/mixer_loops.h"

#include <bit>
#include <cstring>

#include "core/coproc/msu1.h"
#include "core/sound/dsp.h"
#include "core/sound/sdsp_output.h"

MixerStateRecord MixerState;

namespace {

// x / 32768 rounded toward zero.
inline int32_t Div32768(int32_t x)
{
    return (x + static_cast<int32_t>(static_cast<uint32_t>(x >> 31) >> 17)) >> 15;
}

int32_t Clamp(int32_t x, int32_t low, int32_t high) { return x < low ? low : x > high ? high : x; }

// The output samples of the pass, before they are copied out byte by byte.
int16_t Output16[MIX_MAX_VALUES];
uint8_t Output8[MIX_MAX_VALUES];

// The output value j is voices x master + echo x echo volume, then / 128 (16-bit) or / 32768
// (8-bit, stored + 128) with clamping. The voices feeding the echo were summed into EchoAccum,
// the others into MixAccum; `echo` is the echo unit's output. Stereo volumes go by the parity of j.
template <bool Stereo, bool Bits16, bool Echo>
KOR_MIXER_LOOP void Finish(int values, const int32_t* __restrict echo, const int32_t master[2],
                           const int32_t echoVol[2])
{
    const int32_t* __restrict mix = MixerState.MixAccum;
    const int32_t* __restrict voices = MixerState.EchoAccum;
    // Four values at a time with the volumes laid out as the values are.
    int32_t mv[4], ev[4];
    for (int k = 0; k < 4; k++) {
        mv[k] = master[Stereo ? k & 1 : 0];
        ev[k] = echoVol[Stereo ? k & 1 : 0];
    }
    const auto value = [&](int j, int k) {
        const int32_t sum =
            static_cast<int32_t>(static_cast<uint32_t>(mix[j]) + static_cast<uint32_t>(voices[j]));
        const int32_t out = sum * mv[k] + (Echo ? echo[j] * ev[k] : 0);
        if (Bits16)
            Output16[j] = static_cast<int16_t>(Clamp(KorDiv128(out), -32768, 32767));
        else
            Output8[j] = static_cast<uint8_t>(Clamp(Div32768(out), -128, 127) + 128);
    };
    int j = 0;
    for (; j + 4 <= values; j += 4)
        for (int k = 0; k < 4; k++)
            value(j + k, k);
    for (int k = 0; j < values; j++, k++)
        value(j, k);
}

template <bool Stereo> void FinishPass(uint8_t* buffer, int values, int offset, const int32_t* echo)
{
    const DspStateRecord& d = DspState;
    const int32_t master[2] = {Stereo ? d.MasterOut[0] : d.MasterVolL,
                               Stereo ? d.MasterOut[1] : d.MasterVolL};
    const int32_t echoVol[2] = {Stereo ? d.EchoOut[0] : d.EchoVolL, Stereo ? d.EchoOut[1] : d.EchoVolL};
    if (!MixerState.Bits16) {
        if (echo)
            Finish<Stereo, false, true>(values, echo, master, echoVol);
        else
            Finish<Stereo, false, false>(values, echo, master, echoVol);
        std::memcpy(buffer + offset, Output8, static_cast<size_t>(values));
        return;
    }
    if (echo)
        Finish<Stereo, true, true>(values, echo, master, echoVol);
    else
        Finish<Stereo, true, false>(values, echo, master, echoVol);
    // 16-bit samples are little-endian.
    uint8_t* out = buffer + (offset / 2) * 2;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, Output16, static_cast<size_t>(values) * 2);
    } else {
        for (int j = 0; j < values; j++) {
            out[2 * j] = static_cast<uint8_t>(Output16[j]);
            out[2 * j + 1] = static_cast<uint8_t>(static_cast<uint16_t>(Output16[j]) >> 8);
        }
    }
}

void WriteSilence(uint8_t* buffer, int values, int offset)
{
    if (MixerState.Bits16)
        std::memset(buffer + (offset / 2) * 2, 0, static_cast<size_t>(values) * 2);
    else
        std::memset(buffer + offset, 0x80, static_cast<size_t>(values));
}

void FillPass(uint8_t* buffer, int values, int offset)
{
    if (MixerState.Muted) {
        WriteSilence(buffer, values, offset);
        return;
    }
    const size_t cleared = static_cast<size_t>(values + 1) * sizeof(int32_t);
    std::memset(MixerState.MixAccum, 0, cleared);
    std::memset(MixerState.EchoAccum, 0, cleared);
    if (MixerState.StereoOut) {
        KorMixVoicesStereo(values);
        FinishPass<true>(buffer, values, offset, KorRunEchoStereo(values));
    } else {
        KorMixVoicesMono(values);
        FinishPass<false>(buffer, values, offset, KorRunEchoMono(values));
    }
}

} // namespace

void KorFillSoundBuffer(uint8_t* buffer, int values, int offset)
{
    if (!buffer || values <= 0 || offset < 0) return;
    const int bytesPerValue = MixerState.Bits16 ? 2 : 1;
    while (values > 0) {
        const int pass = values < MIX_MAX_VALUES ? values : MIX_MAX_VALUES;
        if (MixerState.Muted || !KorSdspDrivesOutput())
            FillPass(buffer, pass, offset);
        else
            KorSdspFill(buffer, pass, offset);
        // MSU-1 (cartridge audio): its track is added to the finished output.
        if (!MixerState.Muted && Msu1.Playing) {
            uint8_t* finished = buffer + (MixerState.Bits16 ? (offset / 2) * 2 : offset);
            const bool bits16 = MixerState.Bits16 != 0;
            KorMsu1MixInto(finished, pass, bits16, MixerState.StereoOut != 0, MixerState.PlaybackRate);
        }
        values -= pass;
        offset += pass * bytesPerValue;
    }
}
