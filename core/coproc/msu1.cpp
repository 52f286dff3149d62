// The MSU-1 (a unit defined by the homebrew community, no console chip).
//
// Registers: reads $2000 status (bit 7 data port busy, 6 audio busy, 5 repeating, 4 playing,
// 3 track missing, 2-0 revision 1), $2001 the data port (the byte at the offset, which then
// advances), $2002-$2007 "S-MSU1". Writes $2000-$2003 the data offset (little-endian; the write of
// $2003 seeks), $2004/$2005 the track number (the write of $2005 loads the track), $2006 the volume
// (0-255), $2007 bit 0 play and bit 1 repeat. A track NAME-N.pcm is "MSU1", a 32-bit little-endian
// loop point in sample frames, then 44100 Hz 16-bit stereo little-endian frames; at its end it
// starts again at the loop point when repeating, else stops.
//
// Simplifications: seeks and track loads finish at once, so the busy bits read 0. The track is
// mixed at the sound output stage with linear interpolation, and only while sound is not muted.
#include "core/coproc/msu1.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/platform.h"

Msu1Registers Msu1;

namespace {

constexpr uint32_t TRACK_HEADER_BYTES = 8;
constexpr uint32_t FRAME_BYTES = 4;
constexpr int32_t TRACK_RATE = 44100;
constexpr uint8_t REVISION = 1;
constexpr char IDENTIFIER[] = "S-MSU1";
constexpr uint32_t CHUNK_FRAMES = 4096;

struct Msu1Media {
    std::unique_ptr<SideFileReader> Data;
    std::unique_ptr<SideFileReader> Track;
    uint32_t TrackFrames = 0;
    uint32_t LoopFrame = 0;
    // Frames read ahead from the track: [ChunkStart, ChunkStart + ChunkCount).
    int16_t Chunk[CHUNK_FRAMES * 2] = {};
    uint32_t ChunkStart = 0, ChunkCount = 0;
};
Msu1Media Media;

void StopTrack()
{
    Media.Track.reset();
    Media.TrackFrames = Media.LoopFrame = Media.ChunkCount = 0;
    Msu1.PositionFraction = 0;
    Msu1.Playing = 0;
}

uint32_t ReadLittle32(const uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24;
}

// Opens NAME-<Track>.pcm; a missing file sets the error bit, a malformed one is refused with a message.
void LoadTrack(bool keepPosition)
{
    const uint32_t position = Msu1.PositionFrames;
    const uint32_t fraction = Msu1.PositionFraction;
    StopTrack();
    Msu1.TrackMissing = 1;
    Msu1.PositionFrames = 0;
    if (!CartMedia.OpenSideFile) return;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%u.pcm", unsigned{Msu1.Track});
    std::unique_ptr<SideFileReader> file = CartMedia.OpenSideFile(suffix);
    if (!file) return;
    uint8_t header[TRACK_HEADER_BYTES];
    const uint64_t size = file->SizeBytes();
    if (size < TRACK_HEADER_BYTES || file->ReadAt(0, header, sizeof header) != sizeof header ||
        std::memcmp(header, "MSU1", 4) != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "MSU-1 track %u (NAME%s) has no MSU1 header; it is not played.",
                      unsigned{Msu1.Track}, suffix);
        KorNotify(NOTIFY_WARNING, MESSAGE_MSU1_TRACK_REFUSED, text);
        return;
    }
    Media.TrackFrames =
        static_cast<uint32_t>(std::min<uint64_t>((size - TRACK_HEADER_BYTES) / FRAME_BYTES, UINT32_MAX));
    Media.LoopFrame = ReadLittle32(header + 4);
    Media.Track = std::move(file);
    Msu1.TrackMissing = 0;
    if (keepPosition && position < Media.TrackFrames) {
        Msu1.PositionFrames = position;
        Msu1.PositionFraction = fraction & 0xFFFF;
    }
}

// The frame at `frame` (within the track), reading the next chunk when needed.
const int16_t* FrameAt(uint32_t frame)
{
    if (frame < Media.ChunkStart || frame >= Media.ChunkStart + Media.ChunkCount) {
        uint8_t bytes[CHUNK_FRAMES * FRAME_BYTES];
        const uint32_t want = std::min(CHUNK_FRAMES, Media.TrackFrames - frame);
        const size_t got = Media.Track->ReadAt(TRACK_HEADER_BYTES + uint64_t{frame} * FRAME_BYTES, bytes,
                                               size_t{want} * FRAME_BYTES);
        Media.ChunkStart = frame;
        Media.ChunkCount = static_cast<uint32_t>(got / FRAME_BYTES);
        for (uint32_t i = 0; i < Media.ChunkCount * 2; i++)
            Media.Chunk[i] = static_cast<int16_t>(bytes[i * 2] | bytes[i * 2 + 1] << 8);
        if (Media.ChunkCount == 0) return nullptr; // the file shrank under us
    }
    return Media.Chunk + (frame - Media.ChunkStart) * 2;
}

// The frame after `frame` in playing order (the loop point after the last when repeating); false at
// the end of a track that does not repeat.
bool NextFrame(uint32_t& frame)
{
    if (++frame < Media.TrackFrames) return true;
    if (!Msu1.Repeat) return false;
    frame = Media.LoopFrame < Media.TrackFrames ? Media.LoopFrame : 0;
    return true;
}

} // namespace

bool KorMsu1Open(std::unique_ptr<SideFileReader> dataFile)
{
    KorMsu1Close();
    Media.Data = std::move(dataFile);
    return Media.Data != nullptr;
}

void KorMsu1Close()
{
    StopTrack();
    Media.Data.reset();
    Msu1 = Msu1Registers{};
}

bool KorMsu1Present() { return Media.Data != nullptr; }

void KorMsu1Reset()
{
    StopTrack();
    Msu1 = Msu1Registers{};
}

uint8_t KorMsu1Read(uint16_t address)
{
    switch (address & 7) {
    case 0:
        return static_cast<uint8_t>(Msu1.Repeat << 5 | Msu1.Playing << 4 | Msu1.TrackMissing << 3 | REVISION);
    case 1: {
        uint8_t value = 0;
        if (Media.Data && Msu1.DataOffset < Media.Data->SizeBytes())
            Media.Data->ReadAt(Msu1.DataOffset, &value, 1);
        Msu1.DataOffset++;
        return value;
    }
    default: return static_cast<uint8_t>(IDENTIFIER[(address & 7) - 2]);
    }
}

void KorMsu1Write(uint8_t value, uint16_t address)
{
    switch (address & 7) {
    case 0:
    case 1:
    case 2:
    case 3: {
        const int shift = (address & 3) * 8;
        Msu1.SeekLatch = (Msu1.SeekLatch & ~(0xFFu << shift)) | uint32_t{value} << shift;
        if ((address & 3) == 3) Msu1.DataOffset = Msu1.SeekLatch;
        break;
    }
    case 4: Msu1.Track = static_cast<uint16_t>((Msu1.Track & 0xFF00) | value); break;
    case 5:
        Msu1.Track = static_cast<uint16_t>((Msu1.Track & 0x00FF) | value << 8);
        Msu1.Repeat = 0;
        LoadTrack(false);
        break;
    case 6: Msu1.Volume = value; break;
    default:
        if (Msu1.TrackMissing || !Media.Track) {
            Msu1.Playing = Msu1.Repeat = 0;
            break;
        }
        Msu1.Playing = value & 1;
        Msu1.Repeat = (value >> 1) & 1;
        break;
    }
}

void KorMsu1Restore()
{
    const uint8_t playing = Msu1.Playing;
    const uint8_t repeat = Msu1.Repeat;
    const uint8_t missing = Msu1.TrackMissing;
    if (!missing && KorMsu1Present()) {
        LoadTrack(true);
        Msu1.Playing = Media.Track ? playing : 0;
    } else {
        StopTrack();
        Msu1.TrackMissing = missing;
        Msu1.PositionFrames = 0;
    }
    Msu1.Repeat = repeat;
}

// ---- Sound output stage: the MSU-1's track added to the finished console sound ----
void KorMsu1MixInto(uint8_t* out, int values, bool bits16, bool stereo, int32_t rate)
{
    if (!Msu1.Playing || !Media.Track || rate <= 0 || Media.TrackFrames == 0) return;
    const uint32_t step = static_cast<uint32_t>((int64_t{TRACK_RATE} << 16) / rate);
    const int32_t volume = Msu1.Volume;
    const int channels = stereo ? 2 : 1;
    for (int i = 0; i + channels <= values; i += channels) {
        uint32_t next = Msu1.PositionFrames;
        const bool hasNext = NextFrame(next);
        const int16_t* a = FrameAt(Msu1.PositionFrames);
        if (!a) {
            StopTrack();
            return;
        }
        const int16_t here[2] = {a[0], a[1]};
        const int16_t* b = hasNext ? FrameAt(next) : here;
        const int32_t f = static_cast<int32_t>(Msu1.PositionFraction);
        int32_t left = here[0] + static_cast<int32_t>((int64_t{(b ? b[0] : here[0]) - here[0]} * f) >> 16);
        int32_t right = here[1] + static_cast<int32_t>((int64_t{(b ? b[1] : here[1]) - here[1]} * f) >> 16);
        left = left * volume / 255;
        right = right * volume / 255;
        if (bits16) {
            // Little-endian sample bytes, as the mixer writes them.
            uint8_t* at = out + i * 2;
            const auto add16 = [](uint8_t* sample, int32_t add) {
                const auto in = static_cast<int16_t>(sample[0] | sample[1] << 8);
                const auto sum = static_cast<uint16_t>(std::clamp<int32_t>(in + add, -32768, 32767));
                sample[0] = static_cast<uint8_t>(sum);
                sample[1] = static_cast<uint8_t>(sum >> 8);
            };
            if (stereo) {
                add16(at, left);
                add16(at + 2, right);
            } else {
                add16(at, (left + right) / 2);
            }
        } else {
            const auto add8 = [](uint8_t& sample, int32_t add) {
                sample = static_cast<uint8_t>(std::clamp<int32_t>(sample + (add >> 8), 0, 255));
            };
            if (stereo) {
                add8(out[i], left);
                add8(out[i + 1], right);
            } else {
                add8(out[i], (left + right) / 2);
            }
        }
        Msu1.PositionFraction += step;
        while (Msu1.PositionFraction >= 0x10000) {
            Msu1.PositionFraction -= 0x10000;
            if (!NextFrame(Msu1.PositionFrames)) {
                // The end of a track that does not repeat: it stays loaded, ready to play again.
                Msu1.PositionFrames = 0;
                Msu1.Playing = 0;
                Msu1.PositionFraction = 0;
                return;
            }
        }
    }
}
