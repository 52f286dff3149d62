// The sound DSP, step by step on the SPC700's clock.
//
// Hardware facts: a sample takes 32 SPC700 clocks (T0-T31). Voice x (x >= 1) reads its sample
// directory entry, PITCHL and ADSR1 at T3x-2, its BRR header and first data byte, PITCHH and
// ADSR2/GAIN at T3x-1, the second data byte and VOLL at T3x, VOLR at T3x+1 (where its ENDX bit is
// set), and writes ENVX at T3x+2 and OUTX at T3x+3; voice 0 does the same at T22, T23/T26/T31, T0,
// T1, T2 and T3. The echo buffer is read at T23 (left) and T24 (right) and written at T30 and T31;
// the FIR coefficients are read at T23-T26, MVOL/EVOL/EFB at T27 and T28, PMON at T28, NON/EON/DIR
// and FLG bit 5 at T29, EDL/ESA at T30, KON/KOFF and the noise rate at T31 (KON and KOFF only every
// other sample). Each voice decodes four BRR samples whenever its pitch counter passes $4000, keeps
// the last twelve, and interpolates four of them through the 512-entry Gaussian table; the
// envelope steps when a global counter, shared with the noise generator, reaches the rate's turn.
// After a key-on the voice waits five samples (decoding its first twelve samples meanwhile).
// Simplifications: a voice's key-on, key-off and soft-reset checks are made at its VOLR slot; the
// steps of whole samples run back to back when the SPC700's clock has passed them (RAM written by
// the SPC700 within the sample may be seen a few clocks early or late).
#include "core/sound/sdsp.h"

#include <climits>
#include <cstring>

#include "core/sound/apu.h"
#include "core/sound/dsp.h"
#include "core/sound/sdsp_tables.h"
#include "core/sound/smp_bus.h"

SdspStateRecord Sdsp;
bool SdspEnabled;
int64_t SdspDueCycle = INT64_MAX;

namespace {

constexpr int REG_ENVX = 0x8, REG_OUTX = 0x9;

inline int32_t Clamp16(int32_t x) { return x < -32768 ? -32768 : x > 32767 ? 32767 : x; }
inline int32_t Signed8(uint8_t x) { return int8_t(x); }
inline uint8_t RamAt(int32_t address) { return SpcRam[address & 0xFFFF]; }

inline bool RateFires(int32_t rate)
{
    // Every period is 1, 3 or 5 times a power of two: test the power of two with a mask, then the
    // odd factor with a division by a constant.
    const uint32_t at = uint32_t(Sdsp.RateCounter + SdspRateOffset[rate]);
    if (at & SdspRateMask[rate]) return false;
    const uint32_t odd = at >> SdspRateShift[rate];
    switch (SdspRateFactor[rate]) {
    case 1: return true;
    case 3: return odd % 3 == 0;
    case 5: return odd % 5 == 0;
    default: return false; // rate 0 never steps
    }
}

template <int Filter>
inline void DecodeFour(int16_t* out, int32_t nibbles, int32_t shift, int32_t old, int32_t older)
{
    for (int i = 0; i < 4; i++) {
        int32_t s = int32_t(int16_t(nibbles << (4 * i))) >> 12; // signed nibble, high first
        s = (s << shift) >> 1;
        if (Filter == 1) s += old + ((-old) >> 4);
        if (Filter == 2) s += old * 2 + ((-old * 3) >> 5) - older + (older >> 4);
        if (Filter == 3) s += old * 2 + ((-old * 13) >> 6) - older + ((older * 3) >> 4);
        s = int32_t(int16_t(Clamp16(s) << 1)) >> 1; // clamp to 16 bits, keep 15 (the sign is lost)
        out[i] = out[i + 12] = int16_t(s);
        older = old;
        old = s;
    }
}

// Four samples of the BRR block from the two data bytes read this sample.
void DecodeGroup(SdspVoice& v)
{
    int32_t nibbles = (v.DataByte0 << 8) | v.DataByte1;
    int32_t shift = v.Header >> 4;
    if (shift > 12) { // decodes as shift 12 with each nibble's sign only
        shift = 12;
        nibbles = ((nibbles >> 3) & 0x1111) * 15;
    }
    int16_t* out = v.Decoded + v.DecodedNext;
    const int32_t old = v.Decoded[v.DecodedNext + 11], older = v.Decoded[v.DecodedNext + 10];
    switch ((v.Header >> 2) & 3) {
    case 0: DecodeFour<0>(out, nibbles, shift, old, older); break;
    case 1: DecodeFour<1>(out, nibbles, shift, old, older); break;
    case 2: DecodeFour<2>(out, nibbles, shift, old, older); break;
    default: DecodeFour<3>(out, nibbles, shift, old, older); break;
    }
    v.DecodedNext = v.DecodedNext == 8 ? 0 : v.DecodedNext + 4;
    v.BrrOffset += 2;
    if (v.BrrOffset >= 9) {
        v.BrrOffset = 1;
        if (v.Header & 1) {
            v.BrrAddress = v.DirEntry;
            v.EndSeen = 1;
        } else {
            v.BrrAddress = (v.BrrAddress + 9) & 0xFFFF;
        }
    }
}

int32_t Interpolate(const SdspVoice& v)
{
    const int32_t i = (v.PitchCounter >> 4) & 0xFF;
    const int16_t* window = v.Decoded + v.DecodedNext + (v.PitchCounter >> 12);
    const int32_t s0 = window[0], s1 = window[1], s2 = window[2], s3 = window[3];
    int32_t out = ((SdspGauss[255 - i] * s0) >> 10) + ((SdspGauss[511 - i] * s1) >> 10);
    out += (SdspGauss[256 + i] * s2) >> 10;
    out = int16_t(out); // the chip lets this addition wrap
    out += (SdspGauss[i] * s3) >> 10;
    return Clamp16(out) >> 1;
}

void RunEnvelope(SdspVoice& v)
{
    int32_t env = v.Envelope;
    if (v.EnvMode == SDSP_ENV_RELEASE) {
        env -= 8;
        v.Envelope = env < 0 ? 0 : env;
        return;
    }
    int32_t rate;
    const int32_t data = v.EnvData;
    if (v.Adsr1 & 0x80) {
        if (v.EnvMode == SDSP_ENV_ATTACK) {
            rate = ((v.Adsr1 & 0x0F) << 1) + 1;
            env += rate < 31 ? 0x20 : 0x400;
        } else {
            env--;
            env -= env >> 8;
            rate = v.EnvMode == SDSP_ENV_DECAY ? ((v.Adsr1 >> 3) & 0x0E) + 0x10 : data & 0x1F;
        }
    } else if (!(data & 0x80)) {
        env = (data & 0x7F) << 4; // direct gain
        rate = 31;
    } else {
        rate = data & 0x1F;
        switch ((data >> 5) & 3) {
        case 0: env -= 0x20; break;
        case 1:
            env--;
            env -= env >> 8;
            break;
        case 2: env += 0x20; break;
        default: env += uint32_t(v.HiddenEnvelope) < 0x600 ? 0x20 : 0x08; break;
        }
    }
    // The sustain boundary comes from bits 5-7 of ADSR2, or of GAIN in GAIN mode.
    if (v.EnvMode == SDSP_ENV_DECAY && (env >> 8) == (data >> 5)) v.EnvMode = SDSP_ENV_SUSTAIN;
    v.HiddenEnvelope = env;
    if (uint32_t(env) > 0x7FF) {
        env = env < 0 ? 0 : 0x7FF;
        if (v.EnvMode == SDSP_ENV_ATTACK) v.EnvMode = SDSP_ENV_DECAY;
    }
    if (RateFires(rate)) v.Envelope = env;
}

// --- The voice slots ---------------------------------------------------------------------------

inline void SlotSourceNumber(int x) { Sdsp.Voices[x].SourceNumber = Sdsp.Regs[x * 16 + DSP_SRCN]; }

inline void SlotDirectory(int x)
{
    SdspVoice& v = Sdsp.Voices[x];
    const int32_t entry = (Sdsp.DirPage << 8) + v.SourceNumber * 4 + (v.KeyOnDelay == 5 ? 0 : 2);
    v.DirEntry = RamAt(entry) | (RamAt(entry + 1) << 8);
    v.Pitch = (v.Pitch & 0x3F00) | Sdsp.Regs[x * 16 + DSP_PITCHL];
    v.Adsr1 = Sdsp.Regs[x * 16 + DSP_ADSR1];
}

inline void SlotPitchHigh(int x)
{
    SdspVoice& v = Sdsp.Voices[x];
    v.Pitch = (v.Pitch & 0xFF) | ((Sdsp.Regs[x * 16 + DSP_PITCHH] & 0x3F) << 8);
}

inline void SlotHeader(int x)
{
    SdspVoice& v = Sdsp.Voices[x];
    v.Header = RamAt(v.BrrAddress);
    v.DataByte0 = RamAt(v.BrrAddress + v.BrrOffset);
    // An end block without the loop bit silences the voice as soon as it is fetched.
    if ((v.Header & 3) == 1 && v.KeyOnDelay == 0) {
        v.EnvMode = SDSP_ENV_RELEASE;
        v.Envelope = 0;
    }
}

inline void SlotEnvData(int x)
{
    SdspVoice& v = Sdsp.Voices[x];
    v.EnvData = Sdsp.Regs[x * 16 + DSP_GAIN - (v.Adsr1 >> 7)]; // ADSR2 when ADSR1 bit 7 is set
}

// Second data byte, the voice's output, its left channel and the envelope.
[[gnu::always_inline]] inline void SlotLeft(int x)
{
    SdspVoice& v = Sdsp.Voices[x];
    v.DataByte1 = RamAt(v.BrrAddress + v.BrrOffset + 1);
    if (v.Envelope == 0) {
        // Silent: the output is 0 whatever the sample, adds nothing to the (clamped) sums, and a
        // release from 0 stays at 0.
        v.Output = 0;
        if (v.EnvMode == SDSP_ENV_RELEASE && v.KeyOnDelay == 0) return;
    } else {
        const int32_t sample =
            ((Sdsp.NoiseVoices >> x) & 1) ? int32_t(int16_t(Sdsp.Noise << 1)) >> 1 : Interpolate(v);
        v.Output = ((sample * v.Envelope) >> 10) & ~1;
        if (v.Output) {
            const int32_t left = (v.Output * Signed8(Sdsp.Regs[x * 16 + DSP_VOLL])) >> 7;
            Sdsp.MainSum[0] = Clamp16(Sdsp.MainSum[0] + left);
            if ((Sdsp.EchoVoices >> x) & 1) Sdsp.EchoSum[0] = Clamp16(Sdsp.EchoSum[0] + left);
        }
    }
    if (v.KeyOnDelay) {
        if (v.KeyOnDelay == 5) {
            v.BrrAddress = v.DirEntry;
            v.BrrOffset = 1;
            v.DecodedNext = 0;
        }
        v.Envelope = v.HiddenEnvelope = 0;
        v.KeyOnDelay--;
        // Three of the five waiting samples decode a group each.
        v.PitchCounter = (v.KeyOnDelay & 3) ? 0x4000 : 0;
        v.Waiting = 1; // the pitch counter stays put this sample
        return;
    }
    RunEnvelope(v);
}

// Right channel, decoding and the pitch counter, ENDX, key-on and key-off.
inline void SlotRight(int x)
{
    SdspVoice& v = Sdsp.Voices[x];
    if (v.Output) { // a silent voice adds nothing to the (clamped) sums
        const int32_t right = (v.Output * Signed8(Sdsp.Regs[x * 16 + DSP_VOLR])) >> 7;
        Sdsp.MainSum[1] = Clamp16(Sdsp.MainSum[1] + right);
        if ((Sdsp.EchoVoices >> x) & 1) Sdsp.EchoSum[1] = Clamp16(Sdsp.EchoSum[1] + right);
    }

    if (v.PitchCounter >= 0x4000) {
        DecodeGroup(v);
        v.PitchCounter -= 0x4000;
    }
    if (v.Waiting) {
        v.Waiting = 0;
    } else {
        int32_t step = v.Pitch;
        if (x > 0 && ((Sdsp.PitchModVoices >> x) & 1))
            step += ((Sdsp.Voices[x - 1].Output >> 5) * step) >> 10;
        const int32_t counter = v.PitchCounter + step;
        v.PitchCounter = counter > 0x7FFF ? 0x7FFF : counter;
    }

    const uint8_t bit = uint8_t(1 << x);
    if (v.EndSeen) {
        Sdsp.Regs[DSP_ENDX] |= bit;
        v.EndSeen = 0;
    }
    const uint8_t flags = Sdsp.Regs[DSP_FLG];
    if ((Sdsp.KeyOffLatched & bit) || (flags & 0x80)) {
        v.EnvMode = SDSP_ENV_RELEASE;
        if (flags & 0x80) v.Envelope = 0;
    }
    if (Sdsp.KeyOnLatched & bit) {
        v.KeyOnDelay = 5;
        v.EnvMode = SDSP_ENV_ATTACK;
        Sdsp.Regs[DSP_ENDX] &= uint8_t(~bit);
    }
}

inline void SlotEnvx(int x) { Sdsp.Regs[x * 16 + REG_ENVX] = uint8_t(Sdsp.Voices[x].Envelope >> 4); }
inline void SlotOutx(int x) { Sdsp.Regs[x * 16 + REG_OUTX] = uint8_t(Sdsp.Voices[x].Output >> 8); }

// --- The echo and global slots -----------------------------------------------------------------

inline void EchoRead(int channel)
{
    if (channel == 0) {
        Sdsp.FirIndex = (Sdsp.FirIndex + 1) & 7;
        Sdsp.EchoAddress = ((Sdsp.EchoPage << 8) + Sdsp.EchoOffset) & 0xFFFF;
    }
    const int32_t at = Sdsp.EchoAddress + channel * 2;
    Sdsp.FirHistory[channel][Sdsp.FirIndex] = int32_t(int16_t(RamAt(at) | (RamAt(at + 1) << 8))) >> 1;
}

inline void EchoFilter()
{
    for (int channel = 0; channel < 2; channel++) {
        const int32_t* history = Sdsp.FirHistory[channel];
        int32_t sum = 0;
        for (int tap = 0; tap < 7; tap++)
            sum += (history[(Sdsp.FirIndex + tap + 1) & 7] * Signed8(Sdsp.Regs[tap * 16 + DSP_COEF])) >> 6;
        sum = int16_t(sum); // the first seven products add without saturation
        sum += (history[Sdsp.FirIndex] * Signed8(Sdsp.Regs[0x7F])) >> 6;
        Sdsp.FirOut[channel] = Clamp16(sum) & ~1;
    }
}

inline void MixChannel(int channel)
{
    const uint8_t* regs = Sdsp.Regs;
    const int32_t fir = Sdsp.FirOut[channel];
    // Each product keeps 16 bits: a volume of -128 on -32768 wraps.
    const int32_t main = int16_t((Sdsp.MainSum[channel] * Signed8(regs[DSP_MVOLL + 16 * channel])) >> 7);
    const int32_t echo = int16_t((fir * Signed8(regs[DSP_EVOLL + 16 * channel])) >> 7);
    Sdsp.MainOut[channel] = Clamp16(main + echo);
    const int32_t feedback = int16_t((fir * Signed8(regs[DSP_EFB])) >> 7);
    Sdsp.EchoIn[channel] = Clamp16(Sdsp.EchoSum[channel] + feedback) & ~1;
}

inline void EmitSample()
{
    const bool muted = Sdsp.Regs[DSP_FLG] & 0x40;
    if (Sdsp.RingWrite - Sdsp.RingRead >= SDSP_RING_FRAMES) Sdsp.RingRead++; // nobody takes them
    int16_t* frame = Sdsp.Ring + (Sdsp.RingWrite % SDSP_RING_FRAMES) * 2;
    frame[0] = muted ? 0 : int16_t(Sdsp.MainOut[0]);
    frame[1] = muted ? 0 : int16_t(Sdsp.MainOut[1]);
    Sdsp.RingWrite++;
}

inline void EchoWrite(int channel)
{
    if (!Sdsp.EchoWriteOn) return;
    const int32_t at = Sdsp.EchoAddress + channel * 2;
    SpcRam[at & 0xFFFF] = uint8_t(Sdsp.EchoIn[channel]);
    SpcRam[(at + 1) & 0xFFFF] = uint8_t(Sdsp.EchoIn[channel] >> 8);
}

inline void EchoAdvance()
{
    if (Sdsp.EchoOffset == 0) Sdsp.EchoLength = (Sdsp.Regs[DSP_EDL] & 15) << 11;
    Sdsp.EchoOffset += 4;
    if (Sdsp.EchoOffset >= Sdsp.EchoLength) Sdsp.EchoOffset = 0;
    Sdsp.EchoPage = Sdsp.Regs[DSP_ESA];
}

inline void PollAndCount()
{
    Sdsp.PollThisSample ^= 1;
    if (Sdsp.PollThisSample) {
        Sdsp.KeyOnLatched = Sdsp.KeyOnPending;
        Sdsp.KeyOnPending = 0;
        Sdsp.KeyOffLatched = Sdsp.Regs[DSP_KOF];
    } else {
        Sdsp.KeyOnLatched = 0;
    }
    if (--Sdsp.RateCounter < 0) Sdsp.RateCounter = SDSP_COUNTER_RANGE - 1;
    if (RateFires(Sdsp.Regs[DSP_FLG] & 0x1F)) {
        const int32_t n = Sdsp.Noise;
        Sdsp.Noise = (n >> 1) | (((n << 14) ^ (n << 13)) & 0x4000);
    }
}

// Voice x >= 1 has its slots at T3x-2 ... T3x+3; voice 0 at T22, T23, T26, T31, T0 ... T3.
[[gnu::always_inline]] inline void Step(int t)
{
    // clang-format off
    switch (t) {
    case 0: SlotLeft(0); SlotSourceNumber(2); break;
    case 1: SlotRight(0); SlotDirectory(1); break;
    case 2: SlotEnvx(0); SlotPitchHigh(1); SlotHeader(1); SlotEnvData(1); break;
    case 3: SlotOutx(0); SlotLeft(1); SlotSourceNumber(3); break;
    case 4: SlotRight(1); SlotDirectory(2); break;
    case 5: SlotEnvx(1); SlotPitchHigh(2); SlotHeader(2); SlotEnvData(2); break;
    case 6: SlotOutx(1); SlotLeft(2); SlotSourceNumber(4); break;
    case 7: SlotRight(2); SlotDirectory(3); break;
    case 8: SlotEnvx(2); SlotPitchHigh(3); SlotHeader(3); SlotEnvData(3); break;
    case 9: SlotOutx(2); SlotLeft(3); SlotSourceNumber(5); break;
    case 10: SlotRight(3); SlotDirectory(4); break;
    case 11: SlotEnvx(3); SlotPitchHigh(4); SlotHeader(4); SlotEnvData(4); break;
    case 12: SlotOutx(3); SlotLeft(4); SlotSourceNumber(6); break;
    case 13: SlotRight(4); SlotDirectory(5); break;
    case 14: SlotEnvx(4); SlotPitchHigh(5); SlotHeader(5); SlotEnvData(5); break;
    case 15: SlotOutx(4); SlotLeft(5); SlotSourceNumber(7); break;
    case 16: SlotRight(5); SlotDirectory(6); break;
    case 17: SlotEnvx(5); SlotPitchHigh(6); SlotHeader(6); SlotEnvData(6); break;
    case 18: SlotOutx(5); SlotLeft(6); SlotSourceNumber(0); break;
    case 19: SlotRight(6); SlotDirectory(7); break;
    case 20: SlotEnvx(6); SlotPitchHigh(7); SlotHeader(7); SlotEnvData(7); break;
    case 21: SlotOutx(6); SlotLeft(7); SlotSourceNumber(1); break;
    case 22: SlotRight(7); SlotDirectory(0); break;
    case 23: SlotEnvx(7); SlotPitchHigh(0); EchoRead(0); break;
    case 24: SlotOutx(7); EchoRead(1); break;
    // clang-format on
    case 25: break;
    case 26:
        SlotHeader(0);
        EchoFilter();
        break;
    case 27: MixChannel(0); break;
    case 28:
        MixChannel(1);
        EmitSample();
        Sdsp.PitchModVoices = Sdsp.Regs[DSP_PMON] & 0xFE;
        break;
    case 29:
        Sdsp.NoiseVoices = Sdsp.Regs[DSP_NON];
        Sdsp.EchoVoices = Sdsp.Regs[DSP_EON];
        Sdsp.DirPage = Sdsp.Regs[DSP_DIR];
        Sdsp.EchoWriteOn = !(Sdsp.Regs[DSP_FLG] & 0x20);
        Sdsp.MainSum[0] = Sdsp.MainSum[1] = Sdsp.EchoSum[0] = Sdsp.EchoSum[1] = 0;
        break;
    case 30:
        EchoWrite(0);
        EchoAdvance();
        break;
    default:
        EchoWrite(1);
        SlotEnvData(0);
        PollAndCount();
        break;
    }
}

// A whole sample with no register access inside it: the registers hold still, so the slots only
// depend on each other through the voices' own order (each channel's sums add voice 0 to 7, pitch
// modulation reads the voice before), the latches at T28-T31 and the echo writes at T30-T31. Each
// voice's slots then run together, which lets the compiler keep its fields in registers.
[[gnu::always_inline]] inline void RunVoice(int x)
{
    if (x != 1) SlotSourceNumber(x); // voice 1's is latched at T21, after its directory slot
    SlotDirectory(x);
    SlotPitchHigh(x);
    SlotHeader(x);
    SlotEnvData(x);
    SlotLeft(x);
    SlotRight(x);
    SlotEnvx(x);
    SlotOutx(x);
}

void RunWholeSample()
{
    // T0-T3: voice 0's second half (its first half ran in the previous sample).
    SlotLeft(0);
    SlotRight(0);
    SlotEnvx(0);
    SlotOutx(0);
    // T1-T24: voices 1 to 7.
    RunVoice(1);
    RunVoice(2);
    RunVoice(3);
    RunVoice(4);
    RunVoice(5);
    RunVoice(6);
    RunVoice(7);
    SlotSourceNumber(1);
    SlotSourceNumber(0);
    // T22-T31: voice 0's first half, the echo unit and the global latches, in step order.
    SlotDirectory(0);
    SlotPitchHigh(0);
    EchoRead(0);
    EchoRead(1);
    SlotHeader(0);
    EchoFilter();
#pragma GCC unroll 5
    for (int t = 27; t < 32; t++)
        Step(t);
}

} // namespace

void KorSdspRunTo(int64_t cycle)
{
    int64_t done = Sdsp.DoneCycle;
    while (done < cycle) {
        const int t = int((done + 1) & 31);
        if (t == 0 && done + 32 <= cycle) {
            RunWholeSample();
            done += 32;
        } else {
            Step(t);
            done++;
        }
    }
    Sdsp.DoneCycle = done;
    // The next whole sample is due once the clock passes its last step.
    SdspDueCycle = SdspEnabled ? ((done + 1 + 31) & ~int64_t(31)) + 31 : INT64_MAX;
}

uint8_t KorSdspRead(int reg) { return Sdsp.Regs[reg & 0x7F]; }

void KorSdspWrite(int reg, uint8_t value)
{
    if (reg >= 0x80) return;
    Sdsp.Regs[reg] = value;
    if (reg == DSP_KON) Sdsp.KeyOnPending = value;
    if (reg == DSP_ENDX) Sdsp.Regs[DSP_ENDX] = 0;
}

void KorSdspReset()
{
    const uint32_t ringWrite = Sdsp.RingWrite, ringRead = Sdsp.RingRead;
    std::memset(static_cast<void*>(&Sdsp), 0, sizeof Sdsp);
    Sdsp.RingWrite = ringWrite;
    Sdsp.RingRead = ringRead;
    Sdsp.Regs[DSP_FLG] = 0xE0;
    Sdsp.Noise = 0x4000;
    Sdsp.PollThisSample = 1; // the first sample after reset does not poll KON/KOFF
    for (SdspVoice& v : Sdsp.Voices)
        v.BrrOffset = 1;
    Sdsp.DoneCycle = SmpBus.Cycle;
    SdspDueCycle = SdspEnabled ? ((Sdsp.DoneCycle + 1 + 31) & ~int64_t(31)) + 31 : INT64_MAX;
}

void KorSdspFromRegisters(const uint8_t regs[128])
{
    KorSdspReset();
    std::memcpy(Sdsp.Regs, regs, 128);
    Sdsp.PitchModVoices = regs[DSP_PMON] & 0xFE;
    Sdsp.NoiseVoices = regs[DSP_NON];
    Sdsp.EchoVoices = regs[DSP_EON];
    Sdsp.DirPage = regs[DSP_DIR];
    Sdsp.EchoPage = regs[DSP_ESA];
    Sdsp.EchoWriteOn = !(regs[DSP_FLG] & 0x20);
    for (int x = 0; x < 8; x++) {
        Sdsp.Regs[x * 16 + REG_ENVX] = Sdsp.Regs[x * 16 + REG_OUTX] = 0;
        Sdsp.Voices[x].EnvMode = SDSP_ENV_RELEASE;
    }
}

void KorSdspAfterLoad()
{
    for (SdspVoice& v : Sdsp.Voices) {
        for (int i = 0; i < 12; i++)
            v.Decoded[i] = v.Decoded[i + 12] = int16_t(int32_t(v.Decoded[i] << 1) >> 1);
        v.DecodedNext = (v.DecodedNext & 12) % 12; // 0, 4 or 8
        v.PitchCounter &= 0x7FFF;
        v.Pitch &= 0x3FFF;
        v.Waiting &= 1;
        v.BrrAddress &= 0xFFFF;
        v.BrrOffset = ((v.BrrOffset & 7) | 1);
        if (v.KeyOnDelay < 0 || v.KeyOnDelay > 5) v.KeyOnDelay = 0;
        v.EnvMode &= 3;
        v.Envelope &= 0x7FF;
        v.Output = Clamp16(v.Output);
        v.DirEntry &= 0xFFFF;
        v.SourceNumber &= 0xFF;
        v.Header &= 0xFF;
        v.DataByte0 &= 0xFF;
        v.DataByte1 &= 0xFF;
        v.Adsr1 &= 0xFF;
        v.EnvData &= 0xFF;
    }
    Sdsp.RateCounter = Sdsp.RateCounter < 0 || Sdsp.RateCounter >= SDSP_COUNTER_RANGE ? 0 : Sdsp.RateCounter;
    Sdsp.Noise &= 0x7FFF;
    Sdsp.EchoOffset &= 0x7FFC;
    Sdsp.EchoLength &= 0x7800;
    Sdsp.EchoAddress &= 0xFFFF;
    Sdsp.DirPage &= 0xFF;
    Sdsp.EchoPage &= 0xFF;
    Sdsp.FirIndex &= 7;
    for (auto& channel : Sdsp.FirHistory)
        for (int32_t& value : channel)
            value = int32_t(int16_t(value << 1)) >> 1;
    for (int c = 0; c < 2; c++) {
        Sdsp.FirOut[c] = Clamp16(Sdsp.FirOut[c]);
        Sdsp.MainSum[c] = Clamp16(Sdsp.MainSum[c]);
        Sdsp.EchoSum[c] = Clamp16(Sdsp.EchoSum[c]);
        Sdsp.EchoIn[c] = Clamp16(Sdsp.EchoIn[c]);
        Sdsp.MainOut[c] = Clamp16(Sdsp.MainOut[c]);
    }
    Sdsp.RingRead = Sdsp.RingWrite;
    if (Sdsp.DoneCycle > SmpBus.Cycle || Sdsp.DoneCycle < SmpBus.Cycle - 64) Sdsp.DoneCycle = SmpBus.Cycle;
    SdspDueCycle = SdspEnabled ? ((Sdsp.DoneCycle + 1 + 31) & ~int64_t(31)) + 31 : INT64_MAX;
}

void KorSdspEnable(bool on)
{
    SdspEnabled = on;
    Sdsp.DoneCycle = SmpBus.Cycle;
    SdspDueCycle = on ? ((Sdsp.DoneCycle + 1 + 31) & ~int64_t(31)) + 31 : INT64_MAX;
}
