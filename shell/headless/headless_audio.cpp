#include "shell/headless/headless_audio.h"

#include <cerrno>

#include "core/console_timing.h"
#include "core/machine.h"
#include "core/persist/file_layer.h"
#include "core/platform.h"
#include "core/settings.h"
#include "core/sound/mixer.h"
#include "shell/write_report.h"

namespace {

// Sample values the pump asks for at a time: 1024 bytes of 16-bit samples.
constexpr int BLOCK_VALUES = 512;

std::string WavPath;
std::vector<int16_t> Samples;
bool Keep;
uint32_t Rate = HEADLESS_SOUND_RATE;
uint64_t LinesRun;
uint64_t FramesMixed;

int OpenAtRate(int, int)
{
    MixerState.PlaybackRate = static_cast<int32_t>(Rate);
    MixerState.Muted = 0;
    return 1;
}

// Called at every line end: mixes whole blocks until the sound has caught up with emulated time.
void PumpByEmulatedTime()
{
    LinesRun++;
    const auto framesDue = static_cast<uint64_t>(static_cast<double>(LinesRun) * Rate /
                                                 KorConsoleLinesPerSecond(EmuSettings.Pal != 0));
    uint8_t block[BLOCK_VALUES * 2];
    while (FramesMixed + BLOCK_VALUES / 2 <= framesDue) {
        KorFillSoundBuffer(block, BLOCK_VALUES, 0);
        FramesMixed += BLOCK_VALUES / 2;
        if (!Keep) continue;
        for (int i = 0; i < BLOCK_VALUES; i++)
            Samples.push_back(static_cast<int16_t>(block[2 * i] | block[2 * i + 1] << 8));
    }
}

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

void StartHeadlessAudio(const std::string& wavPath, uint32_t rate)
{
    Rate = rate ? rate : HEADLESS_SOUND_RATE;
    WavPath = wavPath;
    Keep = !wavPath.empty();
    Samples.clear();
    LinesRun = FramesMixed = 0;
    EmuSettings.SixteenBitSound = 1;
    Platform.AudioOpen = OpenAtRate;
    Platform.AudioPump = PumpByEmulatedTime;
    KorSoundInit(5, 1); // the rate itself comes from OpenAtRate
    KorSetMute(0);
}

bool FinishHeadlessAudio(FILE* err)
{
    if (WavPath.empty()) return true;
    const std::vector<uint8_t> wav = BuildWav(Samples, Rate);
    if (ReplaceFileWhole(WavPath.c_str(), wav.data(), wav.size())) return true;
    std::fprintf(err, "wrenplayer: %s\n", WriteFailureText(WavPath, errno).c_str());
    return false;
}

const std::vector<int16_t>& HeadlessSamples() { return Samples; }

std::vector<uint8_t> BuildWav(const std::vector<int16_t>& samples, uint32_t rate)
{
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    for (char c : std::string("RIFF"))
        out.push_back(static_cast<uint8_t>(c));
    PutLittleEndian(out, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt "))
        out.push_back(static_cast<uint8_t>(c));
    PutLittleEndian(out, 16, 4); // format chunk size
    PutLittleEndian(out, 1, 2);  // PCM
    PutLittleEndian(out, 2, 2);  // channels
    PutLittleEndian(out, rate, 4);
    PutLittleEndian(out, rate * 4, 4); // bytes per second
    PutLittleEndian(out, 4, 2);        // block alignment
    PutLittleEndian(out, 16, 2);       // bits per sample
    for (char c : std::string("data"))
        out.push_back(static_cast<uint8_t>(c));
    PutLittleEndian(out, dataBytes, 4);
    for (int16_t s : samples)
        PutLittleEndian(out, static_cast<uint16_t>(s), 2);
    return out;
}
