/*
 * The clocked sound DSP is turned into its 128 register bytes followed by 32-bit little-endian
 * words, and back again. VisitWords walks every saved word in one fixed order and hands each over
 * as an int32_t reference. Counting, packing and unpacking all run that same walk, so they cannot
 * disagree on the layout. Each visit copies a field out as a word and stores the word back, so a
 * visitor that only reads leaves the DSP unchanged, while one that assigns the word loads the
 * field.
 */
#include "core/persist/freeze_sdsp.h"

#include <cstring>

#include "core/sound/sdsp.h"
#include "core/sound/smp_bus.h"

namespace {

// Every saved word of the DSP, in block order. New fields go at the end.
template <typename Visit> void VisitWords(Visit visit)
{
    for (SdspVoice& v : Sdsp.Voices) {
        // The decode entries are widened for the visit and truncated back afterwards, so a loaded
        // word outside 16 bits wraps.
        for (int i = 0; i < 12; i++) { // the second copy is rebuilt after a load
            int32_t word = v.Decoded[i];
            visit(word);
            v.Decoded[i] = int16_t(word);
        }
        for (int32_t* field :
             {&v.DecodedNext, &v.PitchCounter, &v.BrrAddress, &v.BrrOffset, &v.KeyOnDelay, &v.EnvMode,
              &v.Envelope, &v.HiddenEnvelope, &v.Output, &v.EndSeen, &v.Waiting, &v.SourceNumber, &v.DirEntry,
              &v.Pitch, &v.Adsr1, &v.EnvData, &v.Header, &v.DataByte0, &v.DataByte1})
            visit(*field);
    }
    SdspStateRecord& d = Sdsp;
    for (int32_t* field :
         {&d.KeyOnPending, &d.KeyOnLatched, &d.KeyOffLatched, &d.PollThisSample, &d.RateCounter, &d.Noise,
          &d.PitchModVoices, &d.NoiseVoices, &d.EchoVoices, &d.DirPage, &d.EchoPage, &d.EchoOffset,
          &d.EchoLength, &d.EchoAddress, &d.EchoWriteOn, &d.FirIndex})
        visit(*field);
    for (auto& channel : d.FirHistory)
        for (int32_t& value : channel)
            visit(value);
    for (int c = 0; c < 2; c++)
        for (int32_t* field : {&d.FirOut[c], &d.MainSum[c], &d.EchoSum[c], &d.EchoIn[c], &d.MainOut[c]})
            visit(*field);
    // The clocks the DSP trails the SPC700 by.
    int32_t lag = int32_t(SmpBus.Cycle - d.DoneCycle);
    // The lag is stored relative to SmpBus.Cycle. For example, Cycle 1000 with DoneCycle 990 saves
    // 10; if the block is unpacked when the clock reads 5000, DoneCycle becomes 4990.
    visit(lag);
    d.DoneCycle = SmpBus.Cycle - lag;
}

} // namespace

uint32_t KorSdspBlockBytes()
{
    uint32_t words = 0;
    VisitWords([&](int32_t&) { words++; }); // the visit leaves every field as it was
    return 128 + 4 * words;
}

std::vector<uint8_t> KorPackSdsp()
{
    KorSdspCatchUp(SmpBus.Cycle);
    std::vector<uint8_t> image(Sdsp.Regs, Sdsp.Regs + 128);
    VisitWords([&](int32_t& word) {
        const uint32_t u = uint32_t(word);
        for (int i = 0; i < 4; i++)
            image.push_back(uint8_t(u >> (8 * i)));
    });
    return image;
}

void KorUnpackSdsp(const std::vector<uint8_t>& image)
{
    // The DSP is reset first, so any field a shorter image lacks keeps its reset value. Once one
    // word is incomplete, every later word is skipped as well, because the position stops
    // advancing.
    KorSdspReset();
    std::memcpy(Sdsp.Regs, image.data(), image.size() < 128 ? image.size() : 128);
    size_t at = 128;
    VisitWords([&](int32_t& word) {
        if (at + 4 > image.size()) return;
        word = int32_t(uint32_t(image[at]) | uint32_t(image[at + 1]) << 8 | uint32_t(image[at + 2]) << 16 |
                       uint32_t(image[at + 3]) << 24);
        at += 4;
    });
    KorSdspAfterLoad();
}
