// Sound output as a queue of blocks: a 64 KB ring of 64 blocks of 1024 bytes, filled by the mixer
// from the audio pump (called at every scan-line end while SoundSync is on) and played in order by
// the device, which sets each block's done flag when it has played it. The pump only polls those
// flags and never waits: it keeps 4 blocks of 8-bit or 8 blocks of 16-bit sound queued (the same
// playing time), so the game never slows for the sound; a slow game lets the device starve instead.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int AUDIO_BLOCK_COUNT = 64;
constexpr int AUDIO_BLOCK_BYTES = 1024;
constexpr int AUDIO_RING_BYTES = AUDIO_BLOCK_COUNT * AUDIO_BLOCK_BYTES;
// A platform may use longer blocks (see WaveDeviceOps::BlockBytes); the ring is sized for them.
constexpr uint32_t AUDIO_BLOCK_BYTES_MAX = 4096;
// Blocks kept queued, before the queue shift (8-bit: 4; 16-bit: 8).
constexpr uint32_t AUDIO_QUEUE_BLOCKS = 4;
// How often a busy device is asked again, and how long to wait between the tries.
constexpr int AUDIO_OPEN_TRIES = 30;
constexpr int AUDIO_OPEN_RETRY_MILLISECONDS = 10;

// Samples per second by SoundQuality AND 7; index 0 means no device.
extern const uint32_t SoundRates[8];

struct WaveFormatRecord {
    uint16_t Channels;
    uint32_t SamplesPerSecond;
    uint32_t AverageBytesPerSecond;
    uint16_t BlockAlign;
    uint16_t BitsPerSample; // 8 (unsigned) or 16 (signed, little-endian)
};

// A block handed to the device. The device sets WAVE_DONE from its own thread once the block has
// played; the pump reads it without locking.
constexpr uint32_t WAVE_DONE = 1;
constexpr uint32_t WAVE_PREPARED = 2;
struct WaveHeader {
    uint8_t* Data;
    uint32_t LengthBytes;
    std::atomic<uint32_t> Flags;
};

// Device answers.
enum : int {
    WAVE_OK = 0,
    WAVE_ERROR = 1,
    WAVE_BUSY = 4, // allocated by another program: worth asking again
};

// The platform's block-queue device.
struct WaveDeviceOps {
    int (*Open)(const WaveFormatRecord& format);
    int (*Prepare)(WaveHeader& header);
    // Queues a block behind the ones already queued.
    int (*Write)(WaveHeader& header);
    // Stops playing and gives every queued block back (done).
    void (*Reset)();
    void (*Unprepare)(WaveHeader& header);
    void (*Close)();
    // The block size this device wants for `format` (a multiple of 4 bytes, at most
    // AUDIO_BLOCK_BYTES_MAX); null: the handheld's AUDIO_BLOCK_BYTES.
    uint32_t (*BlockBytes)(const WaveFormatRecord& format);
};
extern WaveDeviceOps WaveDevice; // no device until the window layer sets one

struct AudioOutputRecord {
    bool DeviceOpen;
    uint8_t* Ring;
    WaveHeader* Headers;
    uint32_t Written;    // blocks handed to the device since open (wraps)
    uint32_t Done;       // blocks known to have played since open
    uint32_t QueueShift; // 1 for 16-bit samples, 0 for 8-bit
    uint32_t BlockBytes; // AUDIO_BLOCK_BYTES unless the device asked for another size
};
extern AudioOutputRecord AudioOutput;

// Opens the device for SoundRates[quality AND 7], stereo or mono, 16-bit when SixteenBitSound is on;
// sets the mixer's playback rate and un-mutes it. Returns 1, or 0 with everything released.
int AudioOpen(int quality, int stereo);
void AudioClose();
void AudioPump();
