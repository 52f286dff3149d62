/*
 * Opens, feeds and closes the platform's block-queue device through the WaveDevice hooks, with
 * AudioOutput as the state the three calls share. AudioOpen picks the rate and format, sizes the
 * blocks, allocates the ring and one header per block and prepares each header. AudioPump then
 * counts the blocks the device has flagged done and refills and writes blocks until the queue is
 * full again. AudioClose resets the device so it gives its blocks back, then unprepares and frees
 * them. Written and Done are free-running counters, so their difference is the number of blocks
 * queued even after they wrap.
 */
#include "shell/audio_output.h"

#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

#include "core/settings.h"
#include "shell/shell_hooks.h"

const uint32_t SoundRates[8] = {0, 8000, 11025, 16000, 22050, 32000, 44100, 48000};

namespace {
int NoOpen(const WaveFormatRecord&) { return WAVE_ERROR; }
int NoHeader(WaveHeader&) { return WAVE_ERROR; }
void Nothing() {}
void NoUnprepare(WaveHeader&) {}
} // namespace

// With these hooks Open answers WAVE_ERROR, so AudioOpen returns 0; the null BlockBytes hook makes
// AudioOpen use AUDIO_BLOCK_BYTES.
WaveDeviceOps WaveDevice = {NoOpen, NoHeader, NoHeader, Nothing, NoUnprepare, Nothing, nullptr};
AudioOutputRecord AudioOutput;

int AudioOpen(int quality, int stereo)
{
    AudioClose(); // a device left open would be lost
    // Masking with 7 keeps any quality inside the eight-entry table.
    const uint32_t rate = SoundRates[quality & 7];
    ShellCore.SetPlaybackRate(rate);
    ShellCore.SetMute(0);
    // Both counters restart at zero, so Written - Done counts only blocks of this open.
    AudioOutput.Written = AudioOutput.Done = 0;

    WaveFormatRecord format;
    format.Channels = stereo ? 2 : 1;
    format.SamplesPerSecond = rate;
    format.BitsPerSample = EmuSettings.SixteenBitSound ? 16 : 8;
    // Stereo 16-bit gives 2 * 16 / 8 = 4 bytes a frame, and at 44100 Hz 176400 bytes a second;
    // mono 8-bit gives 1.
    format.BlockAlign = static_cast<uint16_t>(format.Channels * format.BitsPerSample / 8);
    format.AverageBytesPerSecond = rate * format.BlockAlign;

    int answer = WaveDevice.Open(format);
    // Only WAVE_BUSY is retried: at most 30 opens with 10 ms sleeps between them. Any other answer
    // stops at once.
    for (int tries = 1; answer == WAVE_BUSY && tries < AUDIO_OPEN_TRIES; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(AUDIO_OPEN_RETRY_MILLISECONDS));
        answer = WaveDevice.Open(format);
    }
    if (answer != WAVE_OK) return 0;
    // Set before the allocations so the AudioClose calls on failure below also reset and close the
    // device.
    AudioOutput.DeviceOpen = true;
    uint32_t blockBytes = WaveDevice.BlockBytes ? WaveDevice.BlockBytes(format) : AUDIO_BLOCK_BYTES;
    // An answer out of range falls back to the default; the mask then rounds down to a multiple of
    // 4, e.g. 1026 becomes 1024.
    if (blockBytes < 4 || blockBytes > AUDIO_BLOCK_BYTES_MAX) blockBytes = AUDIO_BLOCK_BYTES;
    AudioOutput.BlockBytes = blockBytes & ~3u; // whole 16-bit stereo sample frames

    // The ring holds AUDIO_BLOCK_COUNT blocks of BlockBytes each, so each header's Data at i *
    // BlockBytes stays inside it. The headers start zeroed, with no WAVE_DONE set.
    AudioOutput.Ring = static_cast<uint8_t*>(std::calloc(AUDIO_BLOCK_COUNT, AudioOutput.BlockBytes));
    AudioOutput.Headers = new (std::nothrow) WaveHeader[AUDIO_BLOCK_COUNT]{};
    if (!AudioOutput.Ring || !AudioOutput.Headers) {
        AudioClose();
        return 0;
    }
    for (int i = 0; i < AUDIO_BLOCK_COUNT; ++i) {
        WaveHeader& header = AudioOutput.Headers[i];
        header.Data = AudioOutput.Ring + i * AudioOutput.BlockBytes;
        header.LengthBytes = AudioOutput.BlockBytes;
        if (WaveDevice.Prepare(header) != WAVE_OK) {
            AudioClose();
            return 0;
        }
    }
    AudioOutput.QueueShift = EmuSettings.SixteenBitSound ? 1 : 0;
    return 1;
}

void AudioClose()
{
    if (AudioOutput.DeviceOpen) {
        WaveDevice.Reset();
        if (AudioOutput.Headers) {
            for (int i = 0; i < AUDIO_BLOCK_COUNT; ++i)
                WaveDevice.Unprepare(AudioOutput.Headers[i]);
        }
        WaveDevice.Close();
    }
    // Both releases accept null, so AudioClose may run when nothing was allocated.
    delete[] AudioOutput.Headers;
    std::free(AudioOutput.Ring);
    AudioOutput.DeviceOpen = false;
    AudioOutput.Headers = nullptr;
    AudioOutput.Ring = nullptr;
}

void AudioPump()
{
    AudioOutputRecord& out = AudioOutput;
    if (!out.DeviceOpen) return;
    // Done only moves in order: it stops at the first block without WAVE_DONE, even if later
    // blocks are done. AUDIO_BLOCK_COUNT is 64, a power of two, so the % mapping stays continuous
    // when the counters wrap.
    while (out.Done != out.Written &&
           (out.Headers[out.Done % AUDIO_BLOCK_COUNT].Flags.load(std::memory_order_acquire) & WAVE_DONE)) {
        ++out.Done;
    }
    // With QueueShift 1 the loop runs while (Written - Done) / 2 < 4, which keeps up to 8 blocks
    // queued; with 0 it keeps 4.
    while (((out.Written - out.Done) >> out.QueueShift) < AUDIO_QUEUE_BLOCKS) {
        WaveHeader& header = out.Headers[out.Written % AUDIO_BLOCK_COUNT];
        // Cleared before the refill so the next poll does not count this block done from its
        // previous round.
        header.Flags.fetch_and(~WAVE_DONE, std::memory_order_relaxed);
        // For 16-bit sound the count passed is half the block's bytes, e.g. 512 for a 1024-byte
        // block.
        ShellCore.FillSoundBuffer(header.Data,
                                  static_cast<int>(out.QueueShift ? out.BlockBytes / 2 : out.BlockBytes), 0);
        ++out.Written;
        // A failed write closes everything; later pumps return at the DeviceOpen check.
        if (WaveDevice.Write(header) != WAVE_OK) {
            AudioClose();
            return;
        }
    }
}
