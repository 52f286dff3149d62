#include "shell/headless/headless_audio.h"

#include <cerrno>

#include "core/persist/file_layer.h"
#include "shell/core_binding.h"
#include "shell/session.h"
#include "shell/write_report.h"

namespace {

// The audio pump's 1024-byte blocks: 256 stereo samples of 16 bits.
constexpr uint32_t BLOCK_STEREO_SAMPLES = 256;

std::string WavPath;
std::vector<int16_t> Samples;
uint32_t Rate = HEADLESS_SOUND_RATE;

void KeepSamples(const int16_t* interleaved, size_t stereoSamples)
{
    Samples.insert(Samples.end(), interleaved, interleaved + stereoSamples * 2);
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
    Samples.clear();
    BindShellToCore(); // as the headless runner has it (tests start the sound without the runner)
    // Whole blocks only, mixed as soon as emulated time has reached their end.
    StartPacedSound(Rate, BLOCK_STEREO_SAMPLES, true, wavPath.empty() ? nullptr : KeepSamples);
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
