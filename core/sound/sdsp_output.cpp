// The clocked DSP's output side.
//
// The converter is a polyphase FIR: the ratio out/in reduced to Up/Down, one row of 32 taps per
// output phase, cut from one Kaiser-windowed sinc (beta 8, about 80 dB stopband). Converting up
// from 32 kHz the cutoff sits at 15.5 kHz so the images of the input (above 16 kHz at the device
// rate) fall in the stopband; converting down it sits just under the device's Nyquist rate. Each
// row is scaled to a gain of exactly 1. At 32 kHz the frames are copied as they are.
// When the ring runs dry the last frame is held (no click) until the ring has refilled a little;
// when the emulation has run far ahead of the device the oldest frames are dropped so the delay
// stays short.
#include "core/sound/sdsp_output.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "core/settings.h"
#include "core/sound/mixer.h"
#include "core/sound/sdsp.h"
#include "core/sound/smp_bus.h"

SdspOutputStats SdspStats;

namespace {

SdspResampler Converter;
int16_t LastFrame[2];
// Output frames of one pass.
constexpr int PASS_FRAMES = 1024;
int16_t PassFrames[PASS_FRAMES * 2];

double BesselI0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 40; k++) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

// Set when the ring ran dry under the converter (a device's own clock): the last frame is held
// until the ring holds SDSP_RING_REFILL_FRAMES again, so a device that runs ahead of the emulation
// hears one short gap rather than a frame repeated every few milliseconds. At 32 kHz the front ends
// take frames by emulated time, a frame at most behind, so a single frame is held.
bool Refilling;

void TakeFrame(int16_t frame[2])
{
    if (Refilling && KorSdspFramesReady() >= SDSP_RING_REFILL_FRAMES) Refilling = false;
    if (Sdsp.RingWrite == Sdsp.RingRead && Converter.Rows) Refilling = true;
    if (!Refilling && Sdsp.RingWrite != Sdsp.RingRead) {
        const int16_t* at = Sdsp.Ring + (Sdsp.RingRead % SDSP_RING_FRAMES) * 2;
        LastFrame[0] = at[0];
        LastFrame[1] = at[1];
        Sdsp.RingRead++;
    } else {
        SdspStats.HeldFrames++;
    }
    frame[0] = LastFrame[0];
    frame[1] = LastFrame[1];
}

void Store(uint8_t* buffer, int values, int offset, const int16_t* frames)
{
    const bool stereo = MixerState.StereoOut != 0;
    const int swap = EmuSettings.ReverseStereo ? 1 : 0;
    for (int j = 0; j < values; j++) {
        int32_t value;
        if (stereo) {
            value = frames[(j & ~1) + ((j & 1) ^ swap)];
        } else {
            value = (frames[2 * j] + frames[2 * j + 1]) >> 1;
        }
        if (MixerState.Bits16) {
            uint8_t* out = buffer + (offset / 2) * 2 + 2 * j;
            out[0] = uint8_t(value);
            out[1] = uint8_t(uint16_t(value) >> 8);
        } else {
            buffer[offset + j] = uint8_t((value >> 8) + 128);
        }
    }
}

} // namespace

bool KorResamplerSetup(SdspResampler& r, int32_t inRate, int32_t outRate)
{
    KorResamplerFree(r);
    r.InRate = inRate;
    r.OutRate = outRate;
    r.Up = r.Down = 1;
    r.Phase = 0;
    r.WindowAt = 0;
    std::memset(r.Window, 0, sizeof r.Window);
    if (inRate <= 0 || outRate <= 0 || inRate == outRate) return false;
    const int32_t common = std::gcd(inRate, outRate);
    const int32_t up = outRate / common, down = inRate / common;
    if (up > SDSP_RESAMPLER_MAX_PHASES) return false;
    constexpr int N = SDSP_RESAMPLER_TAPS;
    // Aligned for the vector loads (the size is a multiple of the alignment).
    r.Rows =
        static_cast<SdspLanes*>(std::aligned_alloc(alignof(SdspLanes), sizeof(SdspLanes) * size_t(up) * N));
    if (!r.Rows) return false;
    r.Up = up;
    r.Down = down;
    // Cutoff as a fraction of the input rate.
    const double cutoff = outRate > inRate ? 15500.0 / 32000.0 : 0.5 * 0.92 * outRate / inRate;
    const double beta = 8.0, half = N / 2.0;
    for (int p = 0; p < up; p++) {
        double row[N], sum = 0;
        for (int j = 0; j < N; j++) {
            const double t = half - 1 - j + double(p) / up; // input frames from the output frame
            const double x = 2 * cutoff * t;
            const double sinc = std::abs(x) < 1e-12 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            const double w = t / half;
            const double window =
                std::abs(w) >= 1 ? 0.0 : BesselI0(beta * std::sqrt(1 - w * w)) / BesselI0(beta);
            row[j] = 2 * cutoff * sinc * window;
            sum += row[j];
        }
        for (int j = 0; j < N; j++) {
            const float tap = float(row[j] / sum);
            r.Rows[p * N + j] = SdspLanes{tap, tap, tap, tap};
        }
    }
    return true;
}

void KorResamplerFree(SdspResampler& r)
{
    std::free(r.Rows);
    r.Rows = nullptr;
}

bool KorSdspDrivesOutput() { return SdspEnabled && SpcBusCycles && MixerState.PlaybackRate >= SDSP_RATE_HZ; }

void KorSdspOutputReset()
{
    KorResamplerSetup(Converter, SDSP_RATE_HZ, MixerState.PlaybackRate);
    LastFrame[0] = LastFrame[1] = 0;
    Refilling = false;
}

void KorSdspFill(uint8_t* buffer, int values, int offset)
{
    KorSdspCatchUp(SmpBus.Cycle);
    if (Converter.OutRate != MixerState.PlaybackRate) KorSdspOutputReset();
    const uint32_t held = KorSdspFramesReady();
    if (held > SDSP_RING_HIGH_FRAMES) {
        SdspStats.DroppedFrames += held - SDSP_RING_KEEP_FRAMES;
        Sdsp.RingRead = Sdsp.RingWrite - SDSP_RING_KEEP_FRAMES;
    }
    const int channels = MixerState.StereoOut ? 2 : 1;
    while (values > 0) {
        int frames = (values + channels - 1) / channels;
        if (frames > PASS_FRAMES) frames = PASS_FRAMES;
        if (Converter.Rows) {
            KorResample(Converter, PassFrames, frames, TakeFrame);
        } else {
            for (int f = 0; f < frames; f++)
                TakeFrame(PassFrames + 2 * f);
        }
        const int passValues = frames * channels < values ? frames * channels : values;
        Store(buffer, passValues, offset, PassFrames);
        values -= passValues;
        offset += passValues * (MixerState.Bits16 ? 2 : 1);
    }
}
