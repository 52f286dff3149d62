// The mixer's output settings and the echo parameters that DSP register writes set.
//
// Hardware: MVOL/EVOL are signed per-channel volumes; echo writing (FLG bit 5 clear), EON, EDL
// (16 ms steps) and EFB configure the echo unit; COEF are the FIR taps.
// Simplifications: in mono the left volume becomes the mean magnitude of both; with DspSilent the
// master volume registers are ignored. Turning echo writing off switches the whole echo unit off,
// reading included; EDL 0 does the same. The ring is cleared whenever the echo is switched on.
#include "core/sound/mixer.h"

#include <cstdlib>
#include <cstring>

#include "core/platform.h"
#include "core/settings.h"
#include "core/sound/apu.h"
#include "core/sound/dsp.h"

namespace {

int MonoVolume(int left, int right) { return (std::abs(left) + std::abs(right)) >> 1; }

int LeftIndex() { return EmuSettings.ReverseStereo ? 1 : 0; }

} // namespace

void KorApplyMasterVolume(int left, int right)
{
    DspStateRecord& d = DspState;
    if (EmuSettings.DspSilent) {
        d.MasterVolL = d.MasterVolR = 127;
        d.MasterOut[0] = d.MasterOut[1] = 127;
        return;
    }
    if (!MixerState.StereoOut) left = MonoVolume(left, right);
    d.MasterVolL = static_cast<int16_t>(left);
    d.MasterVolR = static_cast<int16_t>(right);
    d.MasterOut[LeftIndex()] = left;
    d.MasterOut[1 - LeftIndex()] = right;
}

void KorApplyEchoVolume(int left, int right)
{
    DspStateRecord& d = DspState;
    if (!MixerState.StereoOut) left = MonoVolume(left, right);
    d.EchoVolL = static_cast<int16_t>(left);
    d.EchoVolR = static_cast<int16_t>(right);
    d.EchoOut[LeftIndex()] = left;
    d.EchoOut[1 - LeftIndex()] = right;
}

void KorApplyEchoEnable(int voiceMask)
{
    DspStateRecord& d = DspState;
    d.EchoVoices = voiceMask;
    const int effective = d.EchoWriteOn && !EmuSettings.DisableSoundEcho ? voiceMask & 0xFF : 0;
    if (effective && !d.EchoOn) {
        std::memset(MixerState.EchoRing, 0, sizeof MixerState.EchoRing);
        std::memset(MixerState.FirHistory, 0, sizeof MixerState.FirHistory);
    }
    d.EchoOn = effective;
    for (int i = 0; i < 8; i++)
        d.Voices[i].EchoTarget = (effective >> i) & 1 ? MixerState.EchoAccum : MixerState.EchoDiscard;
}

void KorApplyEchoDelay(int delay)
{
    DspStateRecord& d = DspState;
    int64_t length = static_cast<int64_t>(delay & 15) * 512 * MixerState.PlaybackRate / 32000;
    if (MixerState.StereoOut) length *= 2;
    // The ring holds 240 ms at 48000 Hz in stereo; no rate the platform offers needs more.
    if (length > ECHO_RING_ENTRIES) length = ECHO_RING_ENTRIES;
    if (length > 0) {
        d.EchoLength = static_cast<int32_t>(length);
        d.EchoPos = d.EchoPos < 0 ? 0 : d.EchoPos % d.EchoLength;
    } else {
        d.EchoLength = 0;
        d.EchoPos = 0;
    }
    KorApplyEchoEnable(APU.DspRegs[DSP_EON]);
}

void KorApplyEchoWrite(int on)
{
    DspState.EchoWriteOn = on ? 1 : 0;
    KorApplyEchoDelay(APU.DspRegs[DSP_EDL] & 15);
}

void KorSetFirTap(int tap, int value)
{
    MixerState.FirTaps[tap & 7] = value;
    bool identity = MixerState.FirTaps[0] == 127 || MixerState.FirTaps[0] == 0;
    for (int t = 1; t < 8 && identity; t++)
        identity = MixerState.FirTaps[t] == 0;
    DspState.EchoFilterOff = identity ? 1 : 0;
}

int KorSetMute(int muted)
{
    const int previous = MixerState.Muted;
    MixerState.Muted = muted ? 1 : 0;
    return previous;
}

int KorSoundInit(int quality, int stereo, int /*bufferBytes*/)
{
    MixerState.VoiceMask = 255;
    MixerState.PlaybackRate = 0;
    MixerState.StereoOut = stereo ? 1 : 0;
    MixerState.Bits16 = EmuSettings.SixteenBitSound ? 1 : 0;
    KorSoundReset(1);
    if ((quality & 7) == 0) return 1;
    KorSetMute(1);
    if (!Platform.AudioOpen(quality, MixerState.StereoOut)) {
        KorNotify(NOTIFY_ERROR, MESSAGE_SOUND_DEVICE_FAILED, "Sound device open failed");
        return 0;
    }
    return 1;
}
