// An SDL audio device playing the shell's queued blocks. SDL asks for sound from its own thread; the
// callback plays the queued blocks in order and sets each block's done flag (an atomic) once it has
// played all of it. The queue itself is the order of writes: the emulation thread publishes a block
// by storing it and then raising the submitted count; only the callback moves the played count.
// The callback also counts underruns and how much sound was queued ahead of it.
#include "shell/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "shell/audio_output.h"

namespace {
SDL_AudioDeviceID Device;
uint8_t SilenceByte;
WaveHeader* Queued[AUDIO_BLOCK_COUNT];
std::atomic<uint32_t> Submitted;
uint32_t Played;       // callback side (and Reset, under the device lock)
uint32_t PlayedOffset; // bytes of the current block already played
// Underruns: the device ran out of queued sound while the game was being played. A queue that
// drains because play stopped (pause, menu, dialog) is not one: the window says so (Quiet), and the
// next block written ends the quiet time.
std::atomic<bool> Quiet{true};
bool Starved = true; // callback side: the last call ran out of sound
std::atomic<uint32_t> Underruns;
// The sound queued ahead of the device, in bytes, as each callback found it.
std::atomic<uint64_t> QueuedSum, QueuedCount;
std::atomic<uint32_t> QueuedMost;
uint32_t BytesPerSecond;

uint32_t QueuedBytes()
{
    const uint32_t blocks = Submitted.load(std::memory_order_acquire) - Played;
    return blocks ? blocks * AudioOutput.BlockBytes - PlayedOffset : 0;
}

void Callback(void*, Uint8* stream, int length)
{
    if (!Quiet.load(std::memory_order_relaxed)) {
        const uint32_t queued = QueuedBytes();
        QueuedSum.fetch_add(queued, std::memory_order_relaxed);
        QueuedCount.fetch_add(1, std::memory_order_relaxed);
        if (queued > QueuedMost.load(std::memory_order_relaxed))
            QueuedMost.store(queued, std::memory_order_relaxed);
    }
    while (length > 0) {
        if (Played == Submitted.load(std::memory_order_acquire)) {
            std::memset(stream, SilenceByte, static_cast<size_t>(length)); // starved: silence
            if (!Starved && !Quiet.load(std::memory_order_relaxed))
                Underruns.fetch_add(1, std::memory_order_relaxed);
            Starved = true;
            return;
        }
        Starved = false;
        WaveHeader* block = Queued[Played % AUDIO_BLOCK_COUNT];
        const uint32_t take =
            std::min<uint32_t>(static_cast<uint32_t>(length), block->LengthBytes - PlayedOffset);
        std::memcpy(stream, block->Data + PlayedOffset, take);
        stream += take;
        length -= static_cast<int>(take);
        PlayedOffset += take;
        if (PlayedOffset >= block->LengthBytes) {
            block->Flags.fetch_or(WAVE_DONE, std::memory_order_release);
            ++Played;
            PlayedOffset = 0;
        }
    }
}

int Open(const WaveFormatRecord& format)
{
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return WAVE_ERROR;
    SDL_AudioSpec wanted{};
    SDL_AudioSpec got{};
    wanted.freq = static_cast<int>(format.SamplesPerSecond);
    wanted.format = format.BitsPerSample == 16 ? AUDIO_S16LSB : AUDIO_U8;
    wanted.channels = static_cast<Uint8>(format.Channels);
    wanted.samples = 512;
    wanted.callback = Callback;
    // SDL converts to whatever the hardware wants, so the blocks keep the design's PCM format.
    Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (!Device) {
        const char* error = SDL_GetError();
        return std::strstr(error, "busy") || std::strstr(error, "Busy") ? WAVE_BUSY : WAVE_ERROR;
    }
    SilenceByte = format.BitsPerSample == 16 ? 0 : 0x80;
    BytesPerSecond = format.AverageBytesPerSecond;
    Submitted.store(0, std::memory_order_relaxed);
    Played = PlayedOffset = 0;
    SDL_PauseAudioDevice(Device, 0);
    return WAVE_OK;
}

int Prepare(WaveHeader& header)
{
    header.Flags.fetch_or(WAVE_PREPARED, std::memory_order_relaxed);
    return WAVE_OK;
}

int Write(WaveHeader& header)
{
    if (!Device) return WAVE_ERROR;
    const uint32_t index = Submitted.load(std::memory_order_relaxed);
    Queued[index % AUDIO_BLOCK_COUNT] = &header;
    Submitted.store(index + 1, std::memory_order_release);
    Quiet.store(false, std::memory_order_relaxed);
    return WAVE_OK;
}

void Reset()
{
    if (!Device) return;
    SDL_LockAudioDevice(Device);
    const uint32_t submitted = Submitted.load(std::memory_order_acquire);
    for (; Played != submitted; ++Played)
        Queued[Played % AUDIO_BLOCK_COUNT]->Flags.fetch_or(WAVE_DONE);
    PlayedOffset = 0;
    SDL_UnlockAudioDevice(Device);
}

void Unprepare(WaveHeader& header) { header.Flags.fetch_and(~WAVE_PREPARED, std::memory_order_relaxed); }

void Close()
{
    if (Device) SDL_CloseAudioDevice(Device);
    Device = 0;
}

// Blocks sized so that the queue the pump keeps (4 blocks, 8 of 16-bit sound) holds about 64 ms at
// any rate: 1536 bytes at 48000 Hz 16-bit stereo, the handheld's 1024 at 32000 Hz, and at low rates
// shorter blocks than the handheld's, whose queue held half a second of 8000 Hz sound.
constexpr uint32_t QueueMillis = 64;
uint32_t BlockBytesFor(const WaveFormatRecord& format)
{
    const uint32_t blocks = format.BitsPerSample == 16 ? 2 * AUDIO_QUEUE_BLOCKS : AUDIO_QUEUE_BLOCKS;
    const uint32_t bytes = format.AverageBytesPerSecond * QueueMillis / 1000 / blocks;
    return std::clamp<uint32_t>(bytes & ~3u, 64, AUDIO_BLOCK_BYTES_MAX);
}
} // namespace

void UseSdlWaveDevice() { WaveDevice = {Open, Prepare, Write, Reset, Unprepare, Close, BlockBytesFor}; }

void QuietSdlAudio() { Quiet.store(true, std::memory_order_relaxed); }

uint32_t SdlAudioUnderruns() { return Underruns.load(); }

void PrintSdlAudioReport(FILE* out)
{
    const double perMilli = BytesPerSecond / 1000.0;
    const uint64_t count = QueuedCount.load();
    std::fprintf(out, "audio: %u underruns; queued ahead %.1f ms on average, %.1f ms at most\n",
                 Underruns.load(),
                 count && perMilli > 0 ? QueuedSum.load() / static_cast<double>(count) / perMilli : 0.0,
                 perMilli > 0 ? QueuedMost.load() / perMilli : 0.0);
}
