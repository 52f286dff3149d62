// Shared set-up of the sound DSP, BRR and mixer tests: a cleared DSP driven through its register
// port, sound RAM filled by the test, and the mixer called directly (no SPC700 runs).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/cartridge/game_fixes.h"
#include "core/platform.h"
#include "core/settings.h"
#include "core/sound/apu.h"
#include "core/sound/dsp.h"
#include "core/sound/envelope.h"
#include "core/sound/mixer.h"
#include "tests/support/test_support.h"

// Each test starts from a fresh core with pinned sound settings, zeroed sound RAM and APU, and a
// DSP reset. Helpers then write registers and sound RAM directly.
class DspFixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartCoreForTest(1);
        KorResetPlatformHooks();
        // Many expectations depend on SoundSync 1. For example, an ADSR key-on with attack 15 then
        // starts in STAGE_ATTACK at height 0.
        EmuSettings.SoundSync = 1;
        EmuSettings.DspSilent = 0;
        EmuSettings.DisableSoundEcho = 0;
        EmuSettings.InterpolatedSound = 0;
        EmuSettings.FixFrequency = 0;
        EmuSettings.ReverseStereo = 0;
        EmuSettings.SoundEnvelopeHeightReading = 0;
        EmuSettings.SixteenBitSound = 1;
        GameFixes.EnvelopeReadFix = 0;
        // These clears come before KorSoundReset, so they cannot wipe what the reset sets up.
        std::memset(SpcRam, 0, 0x10000);
        std::memset(&APU, 0, sizeof APU);
        std::memset(MixerState.EchoRing, 0, sizeof MixerState.EchoRing);
        std::memset(MixerState.ModWave, 0, sizeof MixerState.ModWave);
        // At 32000 Hz one millisecond is 32 envelope ticks in the timing tests.
        MixerState.PlaybackRate = 32000;
        MixerState.StereoOut = 0;
        MixerState.Bits16 = 1;
        KorSoundReset(1);
        KorApplyEchoEnable(0);
        KorSetMute(0);
    }
    // Resetting the hooks again keeps one test's hooks from reaching the next test.
    void TearDown() override { KorResetPlatformHooks(); }

    static void Write(int reg, int value)
    {
        // The register is selected by the address byte at $F2 in sound RAM; KorDspWrite and
        // KorDspRead then act on that register.
        SpcRam[0xF2] = static_cast<uint8_t>(reg);
        KorDspWrite(static_cast<uint8_t>(value));
    }
    static int Read(int reg)
    {
        SpcRam[0xF2] = static_cast<uint8_t>(reg);
        return KorDspRead();
    }
    static Voice& V(int voice) { return DspState.Voices[voice]; }

    // Directory at page 2; sample `source` starts at `start` and loops to `loop`.
    static void PutDirectory(int source, int start, int loop)
    {
        // DIR 2 puts the directory at $200. Each entry takes 4 bytes, start then loop, each low
        // byte first; source 3's entry sits at $20C.
        Write(DSP_DIR, 0x02);
        uint8_t* entry = SpcRam + 0x200 + source * 4;
        entry[0] = static_cast<uint8_t>(start);
        entry[1] = static_cast<uint8_t>(start >> 8);
        entry[2] = static_cast<uint8_t>(loop);
        entry[3] = static_cast<uint8_t>(loop >> 8);
    }
    // A block whose 16 samples all come from `nibble` (filter 0).
    static void PutBlock(int address, int header, int nibble)
    {
        SpcRam[address] = static_cast<uint8_t>(header);
        // Both halves of each byte hold the same nibble, so 8 data bytes give 16 equal samples;
        // only the low 4 bits of `nibble` count.
        const uint8_t twice = static_cast<uint8_t>((nibble & 15) << 4 | (nibble & 15));
        for (int i = 1; i < 9; i++)
            SpcRam[address + i] = twice;
    }
    // A block with the 16 nibbles given (filter 0).
    static void PutNibbles(int address, int header, const int (&nibbles)[16])
    {
        SpcRam[address] = static_cast<uint8_t>(header);
        // Each even-indexed nibble goes in the high half of its byte.
        for (int i = 0; i < 8; i++)
            SpcRam[address + 1 + i] =
                static_cast<uint8_t>((nibbles[2 * i] & 15) << 4 | (nibbles[2 * i + 1] & 15));
    }

    // Voice `voice` keyed on at full volume with a direct GAIN of `height`, pitch $1000.
    static void KeyOnDirect(int voice, int height = 127, int pitch = 0x1000, int source = 0)
    {
        // Voice registers are 16 apart: voice n's register is at n × 16 plus the offset.
        const int base = voice * 16;
        Write(base + DSP_VOLL, 127);
        Write(base + DSP_VOLR, 127);
        Write(base + DSP_PITCHL, pitch & 0xFF);
        Write(base + DSP_PITCHH, pitch >> 8);
        Write(base + DSP_SRCN, source);
        // ADSR1 0 clears bit 7, so GAIN drives the envelope. Masking to 7 bits keeps GAIN bit 7
        // clear, which is direct mode.
        Write(base + DSP_ADSR1, 0);
        Write(base + DSP_GAIN, height & 0x7F);
        // Only this voice's bit is written to KON.
        Write(DSP_KON, 1 << voice);
    }

    static std::vector<int16_t> Mix16(int values)
    {
        MixerState.Bits16 = 1;
        std::vector<uint8_t> bytes(static_cast<size_t>(values) * 2);
        // Here `values` counts 16-bit samples, and each one is assembled from its two bytes, low
        // byte first.
        KorFillSoundBuffer(bytes.data(), values, 0);
        std::vector<int16_t> samples(static_cast<size_t>(values));
        for (int i = 0; i < values; i++)
            samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        return samples;
    }
    static std::vector<uint8_t> Mix8(int values)
    {
        MixerState.Bits16 = 0;
        std::vector<uint8_t> bytes(static_cast<size_t>(values));
        // In 8-bit mode each value is one byte.
        KorFillSoundBuffer(bytes.data(), values, 0);
        return bytes;
    }
};
