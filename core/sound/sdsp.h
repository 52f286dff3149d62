// The sound DSP clocked by the SPC700: one stereo sample every 32 SPC700 clocks, each clock doing
// the work the chip does at that point of its sample (register reads, BRR fetches, envelope,
// echo buffer reads and writes). The bus-cycle SPC700 runs it in whole samples as its clock
// passes them; a $F2/$F3 access first brings it up to the access's clock, so a read returns the
// value the chip holds at that cycle. Its 32 kHz output goes to a ring that the output side
// (sdsp_output.cpp) empties, converted to the device rate.
#pragma once
#include <cstdint>

// One voice's state, unpacked: the per-sample work touches only these fields.
struct SdspVoice {
    int16_t Decoded[24];    // last three groups of four decoded 15-bit samples (a ring), twice over
    int32_t DecodedNext;    // index in Decoded of the oldest group, the next one overwritten
    int32_t PitchCounter;   // 0-$7FFF: bits 12-13 pick the sample in the window, 4-11 the Gauss row
    int32_t BrrAddress;     // sound RAM address of the BRR block being decoded
    int32_t BrrOffset;      // 1, 3, 5 or 7: data byte of the next group in the block
    int32_t KeyOnDelay;     // samples left of the five the chip waits after a key-on
    int32_t EnvMode;        // SDSP_ENV_* below
    int32_t Envelope;       // 11 bits
    int32_t HiddenEnvelope; // the last step's unclipped value (GAIN bent increase reads it)
    int32_t Output;         // last interpolated sample x envelope, 16-bit, bit 0 clear
    int32_t EndSeen;        // the block just finished had its end bit: ENDX is set at the voice's turn
    int32_t Waiting;        // a key-on wait sample: the pitch counter stays put
    // Values latched at the voice's register slots for the rest of its sample.
    int32_t SourceNumber;
    int32_t DirEntry; // the start or loop address read from the sample directory
    int32_t Pitch;
    int32_t Adsr1;
    int32_t EnvData; // ADSR2 in ADSR mode, GAIN otherwise
    int32_t Header;
    int32_t DataByte0;
    int32_t DataByte1;
};

enum : int32_t { SDSP_ENV_RELEASE = 0, SDSP_ENV_ATTACK = 1, SDSP_ENV_DECAY = 2, SDSP_ENV_SUSTAIN = 3 };

// Output ring: 32 kHz stereo frames waiting for the output side.
constexpr int SDSP_RING_FRAMES = 8192;

struct SdspStateRecord {
    uint8_t Regs[128];
    SdspVoice Voices[8];
    int64_t DoneCycle;      // the last SPC700 clock whose step has run
    int32_t KeyOnPending;   // KON writes not yet polled
    int32_t KeyOnLatched;   // voices keyed by the last poll
    int32_t KeyOffLatched;  // KOFF at the last poll
    int32_t PollThisSample; // KON/KOFF are polled every other sample
    int32_t RateCounter;    // global envelope and noise counter, counts down from $77FF
    int32_t Noise;          // 15-bit noise generator
    int32_t PitchModVoices, NoiseVoices, EchoVoices; // PMON, NON, EON latched
    int32_t DirPage;
    int32_t EchoPage;         // ESA latched
    int32_t EchoOffset;       // byte offset of the next echo entry
    int32_t EchoLength;       // bytes, from EDL when the offset wraps to 0
    int32_t EchoAddress;      // the entry read this sample, written back at its end
    int32_t EchoWriteOn;      // FLG bit 5 clear, latched
    int32_t FirHistory[2][8]; // 15-bit echo values read, per channel
    int32_t FirIndex;
    int32_t FirOut[2];
    int32_t MainSum[2]; // voices' output this sample
    int32_t EchoSum[2]; // EON voices' output this sample
    int32_t EchoIn[2];  // what the echo buffer is written with
    int32_t MainOut[2]; // the last stereo sample
    // Output ring (not saved: the front end takes what it holds every frame).
    int16_t Ring[SDSP_RING_FRAMES * 2];
    uint32_t RingWrite, RingRead;
};

extern SdspStateRecord Sdsp;

// When set, the output side takes sound from this DSP instead of the block mixer (the front ends
// set it with the bus-cycle SPC700; see KorSdspDrivesOutput for the rate rule).
extern bool SdspEnabled;
// The SPC700 clock after which the next whole sample is due (INT64_MAX while the DSP is off).
extern int64_t SdspDueCycle;

void KorSdspReset();
// Switches the DSP on or off from the SPC700's current clock on.
void KorSdspEnable(bool on);
// Runs every step up to and including SPC700 clock `cycle`.
void KorSdspRunTo(int64_t cycle);
inline void KorSdspCatchUp(int64_t cycle)
{
    if (cycle > Sdsp.DoneCycle) KorSdspRunTo(cycle);
}
// From the SPC700's instruction loop once SdspDueCycle has passed: the samples that ended by `cycle`,
// run whole (a register access catches up the rest exactly).
inline void KorSdspRunWholeSamples(int64_t cycle) { KorSdspRunTo(((cycle + 1) & ~int64_t(31)) - 1); }
// The $F3 port while this DSP runs.
uint8_t KorSdspRead(int reg);
void KorSdspWrite(int reg, uint8_t value);
// After a freeze file without this DSP's block: start it from the registers.
void KorSdspFromRegisters(const uint8_t regs[128]);
// After a freeze file with the block: bring loaded values that index memory into range.
void KorSdspAfterLoad();

// Frames waiting in the output ring.
inline uint32_t KorSdspFramesReady() { return Sdsp.RingWrite - Sdsp.RingRead; }
