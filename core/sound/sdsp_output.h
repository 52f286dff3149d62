// The clocked DSP's output side: its 32 kHz frames converted to the device rate by a fixed-ratio
// polyphase windowed-sinc filter, then into the device's format (stereo or mono, 16 or 8 bits).
#pragma once
#include <cstdint>

constexpr int32_t SDSP_RATE_HZ = 32000;
// Taps of each phase of the converter (input frames under one output frame).
constexpr int SDSP_RESAMPLER_TAPS = 32;
// Most phases the converter keeps (44100 Hz needs 441).
constexpr int SDSP_RESAMPLER_MAX_PHASES = 1024;

// Four floats of which the converter uses two (left, right).
typedef float SdspLanes __attribute__((vector_size(16)));

// A rational-ratio converter: out = in x Up / Down. One table row per output phase.
struct SdspResampler {
    int32_t InRate = 0, OutRate = 0;
    int32_t Up = 1, Down = 1;  // output phases, input frames per Up output frames
    int32_t Phase = 0;         // 0 .. Up-1: where the next output frame falls between input frames
    SdspLanes* Rows = nullptr; // Up x SDSP_RESAMPLER_TAPS coefficients, each in all four lanes
    // The last SDSP_RESAMPLER_TAPS input frames twice over, so a window is always contiguous; each
    // frame is (left, right, 0, 0) so both channels take one vector multiply-add per tap, every
    // lane adding in the same order as a plain loop (the same rounding).
    SdspLanes Window[2 * SDSP_RESAMPLER_TAPS] = {};
    int32_t WindowAt = 0;
};

// Builds the converter for `inRate` to `outRate` (both > 0, ratio reducing to at most
// SDSP_RESAMPLER_MAX_PHASES phases); false leaves it a straight copy.
bool KorResamplerSetup(SdspResampler& r, int32_t inRate, int32_t outRate);
void KorResamplerFree(SdspResampler& r);
// Feeds input frames from `take` as needed and writes `frames` output frames (stereo int16).
// `take(frame)` fills one input frame.
template <typename Take> void KorResample(SdspResampler& r, int16_t* out, int frames, Take take);

// True when the clocked DSP makes the sound: it is enabled, the bus-cycle SPC700 runs it, and the
// device rate is at least its own (the lower Sound-dialog rates keep the block mixer).
bool KorSdspDrivesOutput();
// KorFillSoundBuffer's work while the clocked DSP makes the sound.
void KorSdspFill(uint8_t* buffer, int values, int offset);
// Frames held by the output ring above which the output side drops the oldest (the emulation ran
// ahead of the device), and the level it drops to.
constexpr uint32_t SDSP_RING_HIGH_FRAMES = 3200;
constexpr uint32_t SDSP_RING_KEEP_FRAMES = 1600;
// After the ring ran dry, frames it must hold again before they are taken (16 ms).
constexpr uint32_t SDSP_RING_REFILL_FRAMES = 512;
// Counters the tests and the bench read: output frames that found the ring empty (the last frame
// was held) and input frames dropped.
struct SdspOutputStats {
    uint64_t HeldFrames;
    uint64_t DroppedFrames;
};
extern SdspOutputStats SdspStats;
// Forgets the converter's history (a new device or a load).
void KorSdspOutputReset();

template <typename Take> void KorResample(SdspResampler& r, int16_t* out, int frames, Take take)
{
    constexpr int N = SDSP_RESAMPLER_TAPS;
    for (int f = 0; f < frames; f++) {
        const SdspLanes* row = r.Rows + r.Phase * N;
        const SdspLanes* window = r.Window + r.WindowAt;
        SdspLanes sum = {0, 0, 0, 0};
#pragma GCC unroll 32
        for (int j = 0; j < N; j++)
            sum += row[j] * window[j];
        const float sumL = sum[0], sumR = sum[1];
        const auto toInt = [](float x) {
            const float rounded = x < 0 ? x - 0.5f : x + 0.5f;
            return int16_t(rounded < -32768.f ? -32768 : rounded > 32767.f ? 32767 : int32_t(rounded));
        };
        out[2 * f] = toInt(sumL);
        out[2 * f + 1] = toInt(sumR);
        r.Phase += r.Down;
        while (r.Phase >= r.Up) {
            r.Phase -= r.Up;
            int16_t frame[2];
            take(frame);
            const SdspLanes value = {float(frame[0]), float(frame[1]), 0, 0};
            r.Window[r.WindowAt] = r.Window[r.WindowAt + N] = value;
            r.WindowAt = (r.WindowAt + 1) % N;
        }
    }
}
