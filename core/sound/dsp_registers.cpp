// The sound DSP's register port and the decoded model it keeps up to date.
//
// Hardware: 128 byte registers reached through $F2 (number) and $F3 (data): per voice volume,
// pitch, sample number, ADSR/GAIN and the ENVX/OUTX read-backs; globally master and echo volume,
// key-on/key-off, FLG (soft reset, mute, echo-write off, noise clock), ENDX, echo feedback, pitch
// modulation, noise and echo enables, the sample directory page, the echo buffer page and delay,
// and the eight FIR coefficients. Writes to $80-$FF are ignored.
// Simplifications: each write updates DspState at once (steps, levels, rates, echo length), so the
// mixer never reads a register; register changes take effect at the next mixed block. The echo
// ring is host memory, so ESA is only stored. KON keeps the OR of the voices keyed; ENDX cannot be
// written. ENVX reads 0 unless envelope read-back is on; OUTX is the two bytes of the voice's
// current sample ORed together.
#include "core/sound/dsp.h"

#include <cstdlib>

#include "core/cartridge/game_fixes.h"
#include "core/settings.h"
#include "core/sound/apu.h"
#include "core/sound/envelope.h"
#include "core/sound/mixer.h"
#include "core/sound/sdsp.h"
#include "core/sound/smp_bus.h"

DspStateRecord DspState;

namespace {

int Signed(uint8_t value) { return static_cast<int8_t>(value); }

// Pitch registers of a voice as the DSP clocks them: 14 bits, times 8 gives Hz.
int32_t PitchHzOf(int pitchLow, int pitchHigh) { return (((pitchHigh << 8) & 0x3FFF) | pitchLow) << 3; }

void WriteKeyOn(uint8_t value)
{
    uint8_t* regs = APU.DspRegs;
    for (int i = 0; i < 8; i++) {
        const uint8_t bit = static_cast<uint8_t>(1 << i);
        if (!(value & bit)) continue;
        APU.VoicesKeyed |= bit;
        regs[DSP_KON] |= bit;
        regs[DSP_KOF] &= static_cast<uint8_t>(~bit);
        regs[DSP_ENDX] &= static_cast<uint8_t>(~bit);
        KorKeyOn(i);
    }
}

void WriteKeyOff(uint8_t value)
{
    uint8_t* regs = APU.DspRegs;
    for (int i = 0; i < 8; i++) {
        const uint8_t bit = static_cast<uint8_t>(1 << i);
        if (!(value & bit & APU.VoicesKeyed)) continue;
        APU.VoicesKeyed &= static_cast<uint8_t>(~bit);
        regs[DSP_KON] &= static_cast<uint8_t>(~bit);
        KorKeyOff(i);
    }
    regs[DSP_KOF] = value;
}

void WriteFlags(uint8_t value)
{
    uint8_t* regs = APU.DspRegs;
    if (value & 0x80) {
        regs[DSP_KON] = regs[DSP_KOF] = regs[DSP_ENDX] = 0;
        KorApplyEchoWrite(0);
        KorSoundReset(0);
        regs[DSP_FLG] = value;
        return;
    }
    KorApplyEchoWrite(!(value & 0x20));
    KorSetMute((value >> 6) & 1);
    // Stored before the noise voices pick up their new clock from it.
    regs[DSP_FLG] = value;
    DspState.NoiseHz = NoiseRateHz[value & 0x1F];
    for (int i = 0; i < 8; i++)
        if (DspState.Voices[i].Kind == VOICE_NOISE) KorSetVoiceStep(i, DspState.Voices[i].PitchHz);
}

// The actions of a voice's registers (low nibble 0-7 and F) before the value is stored.
void WriteVoiceRegister(int voice, int reg, uint8_t value)
{
    const uint8_t* regs = APU.DspRegs + voice * 16;
    switch (reg) {
    case DSP_VOLL: KorSetVoiceVolume(voice, Signed(value), Signed(regs[DSP_VOLR])); break;
    case DSP_VOLR: KorSetVoiceVolume(voice, Signed(regs[DSP_VOLL]), Signed(value)); break;
    case DSP_PITCHL: KorSetVoicePitch(voice, PitchHzOf(value, regs[DSP_PITCHH])); break;
    case DSP_PITCHH: KorSetVoicePitch(voice, PitchHzOf(regs[DSP_PITCHL], value)); break;
    case DSP_ADSR1:
        if (value != regs[DSP_ADSR1]) KorSetEnvelope(voice, regs[DSP_GAIN], value, regs[DSP_ADSR2]);
        break;
    case DSP_ADSR2:
        if (value != regs[DSP_ADSR2]) KorSetEnvelope(voice, regs[DSP_GAIN], regs[DSP_ADSR1], value);
        break;
    case DSP_GAIN:
        if (value != regs[DSP_GAIN]) KorSetEnvelope(voice, value, regs[DSP_ADSR1], regs[DSP_ADSR2]);
        break;
    case DSP_COEF: KorSetFirTap(voice, Signed(value)); break;
    default: break;
    }
}

} // namespace

void KorDspWrite(uint8_t value)
{
    const int r = SpcRam[0xF2];
    if (r >= 0x80) return;
    if (SdspEnabled && SpcBusCycles) {
        KorSdspCatchUp(SmpBus.Cycle);
        KorSdspWrite(r, value);
    }
    uint8_t* regs = APU.DspRegs;
    switch (r) {
    case DSP_MVOLL:
        if (value != regs[r]) KorApplyMasterVolume(Signed(value), Signed(regs[DSP_MVOLR]));
        break;
    case DSP_MVOLR:
        if (value != regs[r]) KorApplyMasterVolume(Signed(regs[DSP_MVOLL]), Signed(value));
        break;
    case DSP_EVOLL:
        if (value != regs[r]) KorApplyEchoVolume(Signed(value), Signed(regs[DSP_EVOLR]));
        break;
    case DSP_EVOLR:
        if (value != regs[r]) KorApplyEchoVolume(Signed(regs[DSP_EVOLL]), Signed(value));
        break;
    case DSP_KON:
        // The written value is not stored: KON keeps the OR of the voices keyed.
        if (value) WriteKeyOn(value);
        return;
    case DSP_KOF: WriteKeyOff(value); return;
    case DSP_FLG: WriteFlags(value); return;
    case DSP_ENDX: regs[r] = 0; return;
    case DSP_EFB: DspState.EchoFeedback = Signed(value); break;
    case DSP_PMON:
        if (value != regs[r]) DspState.PitchModVoices = value & 0xFE;
        break;
    case DSP_NON:
        if (value != regs[r])
            for (int i = 0; i < 8; i++)
                DspState.Voices[i].Kind = (value >> i) & 1;
        break;
    case DSP_EON:
        if (value != regs[r]) KorApplyEchoEnable(value);
        break;
    case DSP_EDL: KorApplyEchoDelay(value & 15); break;
    default:
        if ((r & 0x0F) <= DSP_GAIN || (r & 0x0F) == DSP_COEF) WriteVoiceRegister(r >> 4, r & 0x0F, value);
        break;
    }
    regs[r] = value;
}

uint8_t KorDspRead()
{
    const int r = SpcRam[0xF2] & 0x7F;
    if (SdspEnabled && SpcBusCycles) {
        KorSdspCatchUp(SmpBus.Cycle);
        return KorSdspRead(r);
    }
    const Voice& v = DspState.Voices[r >> 4];
    switch (r & 0x0F) {
    case DSP_ENVX: {
        const bool fix = GameFixes.EnvelopeReadFix != 0;
        const bool heightReading = EmuSettings.SoundEnvelopeHeightReading || fix;
        const bool shown = (heightReading && v.Stage != STAGE_SILENT && v.Stage != STAGE_GAIN) ||
                           (fix && v.Stage != STAGE_SILENT);
        return shown ? static_cast<uint8_t>(v.Env) : 0;
    }
    case DSP_OUTX: {
        if (v.Stage == STAGE_SILENT) return 0;
        const uint16_t s = static_cast<uint16_t>(v.Sample);
        return static_cast<uint8_t>((s >> 8) | (s & 0xFF));
    }
    default: return APU.DspRegs[r];
    }
}

void KorSetVoiceVolume(int voice, int left, int right)
{
    Voice& v = DspState.Voices[voice];
    if (!MixerState.StereoOut) left = (std::abs(left) + std::abs(right)) >> 1;
    v.VolL = static_cast<int16_t>(left);
    v.VolR = static_cast<int16_t>(right);
    KorUpdateLevels(v);
}

void KorSetVoicePitch(int voice, int32_t hz)
{
    DspState.Voices[voice].PitchHz = hz;
    KorSetVoiceStep(voice, hz);
}

void KorSetVoiceStep(int voice, int32_t hz)
{
    const uint32_t rate = static_cast<uint32_t>(MixerState.PlaybackRate);
    if (rate == 0) return;
    Voice& v = DspState.Voices[voice];
    if (v.Kind == VOICE_NOISE) hz = NoiseRateHz[APU.DspRegs[DSP_FLG] & 0x1F];
    uint64_t step = static_cast<uint64_t>(static_cast<uint32_t>(hz)) * 65536 / rate;
    // Pitch x 8 runs 2.4 % fast against the 32000 Hz sample clock; 0.98 pulls it within 0.4 %.
    if (EmuSettings.FixFrequency) step = step * 98 / 100;
    v.Step = static_cast<uint32_t>(step);
}

void KorSoundReset(int full)
{
    for (Voice& v : DspState.Voices) {
        v.Stage = STAGE_SILENT;
        v.EnvMode = ENV_NONE;
        v.Kind = VOICE_SAMPLE;
        v.VolL = v.VolR = 0;
        v.PitchHz = 0;
        v.SubPos = 0;
        v.Looping = 0;
        v.EnvTarget = 0;
        v.EnvAcc = v.EnvRate = 0;
        v.Env = v.EnvFine = 0;
        v.LevelL = v.LevelR = 0;
        v.EnvDir = 0;
        v.AttackMs = v.DecayMs = v.SustainMs = v.ReleaseMs = 0;
        v.SustainLevel = 0;
    }
    DspState.EchoPos = 0;
    DspState.EchoFeedback = 0;
    DspState.EchoLength = 1;
    for (int t = 0; t < 8; t++)
        MixerState.FirTaps[t] = t == 0 ? 127 : 0;
    MixerState.Muted = 1;
    MixerState.NoiseReg = 1;
    MixerState.VoiceMask = 255;
    if (full) {
        DspState.EchoOn = 0;
        DspState.EchoWriteOn = 0;
        DspState.EchoVoices = 0;
        DspState.PitchModVoices = 0;
        for (int32_t& w : DspState.SpareWords)
            w = 0;
        DspState.EchoVolL = DspState.EchoVolR = 0;
        DspState.EchoOut[0] = DspState.EchoOut[1] = 0;
        DspState.NoiseHz = 0;
    }
    DspState.MasterVolL = DspState.MasterVolR = 127;
    DspState.MasterOut[0] = DspState.MasterOut[1] = 127;
    DspState.EchoFilterOff = 1;
}

void KorSaveVoiceHistory()
{
    for (Voice& v : DspState.Voices) {
        v.HistorySaved[0] = static_cast<int16_t>(v.History[0]);
        v.HistorySaved[1] = static_cast<int16_t>(v.History[1]);
    }
}

namespace {

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

// A freeze file may hold anything: bring every value that indexes memory, or that the per-sample
// arithmetic relies on staying small, back into the range register writes produce.
void CheckLoadedVoice(Voice& v)
{
    if (v.Stage < STAGE_SILENT || v.Stage >= STAGE_COUNT) v.Stage = STAGE_SILENT;
    v.Kind &= 1;
    v.VolL = static_cast<int16_t>(Clamp(v.VolL, -128, 128));
    v.VolR = static_cast<int16_t>(Clamp(v.VolR, -128, 127));
    v.PitchHz &= 0x3FFF << 3;
    v.SubPos &= 0xFFFF;
    v.Env = Clamp(v.Env, 0, 127);
    v.LevelL = static_cast<int16_t>(Clamp(v.LevelL, -128, 127));
    v.LevelR = static_cast<int16_t>(Clamp(v.LevelR, -128, 127));
    v.EnvRate = Clamp(v.EnvRate, 0, 0x7FFFFF);
    v.EnvAcc &= 0xFFFF;
    v.AttackMs = Clamp(v.AttackMs, -1, 40000);
    v.DecayMs = Clamp(v.DecayMs, -1, 40000);
    v.SustainMs = Clamp(v.SustainMs, -1, 40000);
    v.SustainLevel = Clamp(v.SustainLevel, 0, 8);
    v.SourceNumber &= 0xFF;
    v.LastBlock &= 1;
    v.Looping &= 1;
    if (v.BlockAddr < 0 || v.BlockAddr > 0xFFFF) v.BlockAddr = 0xFFFF; // plays silence and ends
    if (v.BlockIndex > 15 && v.BlockIndex != STOP_MARK) v.BlockIndex = STOP_MARK;
}

} // namespace

void KorSoundAfterLoad()
{
    const uint8_t* regs = APU.DspRegs;
    DspState.EchoWriteOn = !(regs[DSP_FLG] & 0x20);
    DspState.EchoVoices = regs[DSP_EON];
    DspState.PitchModVoices &= 0xFE;
    if (DspState.EchoPos < 0) DspState.EchoPos = 0;
    KorApplyEchoDelay(regs[DSP_EDL] & 15);
    DspState.EchoFeedback = Signed(regs[DSP_EFB]);
    for (int t = 0; t < 8; t++)
        KorSetFirTap(t, Signed(regs[t * 16 + DSP_COEF]));
    for (int i = 0; i < 8; i++) {
        Voice& v = DspState.Voices[i];
        CheckLoadedVoice(v);
        v.NeedDecode = 1;
        KorSetVoiceStep(i, v.PitchHz);
        v.EnvFine = static_cast<int32_t>(static_cast<uint32_t>(v.Env) << 24);
        v.NextSample = 0;
        v.InterpStep = 0;
        v.History[0] = v.HistorySaved[0];
        v.History[1] = v.HistorySaved[1];
    }
    DspState.MasterVolL = static_cast<int16_t>(Clamp(DspState.MasterVolL, -128, 128));
    DspState.MasterVolR = static_cast<int16_t>(Clamp(DspState.MasterVolR, -128, 127));
    DspState.EchoVolL = static_cast<int16_t>(Clamp(DspState.EchoVolL, -128, 128));
    DspState.EchoVolR = static_cast<int16_t>(Clamp(DspState.EchoVolR, -128, 127));
    const int reverse = EmuSettings.ReverseStereo ? 1 : 0;
    DspState.MasterOut[reverse] = DspState.MasterVolL;
    DspState.MasterOut[1 - reverse] = DspState.MasterVolR;
    DspState.EchoOut[reverse] = DspState.EchoVolL;
    DspState.EchoOut[1 - reverse] = DspState.EchoVolR;
}
