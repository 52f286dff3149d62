// Shared set-up of the clocked DSP's tests: cleared sound RAM, the DSP reset and switched on, its
// registers written directly, and whole samples run by moving the SPC700's clock (no SPC700 runs).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/sound/apu.h"
#include "core/sound/dsp.h"
#include "core/sound/sdsp.h"
#include "core/sound/smp_bus.h"
#include "tests/support/test_support.h"

class SdspFixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartCoreForTest(1);
        std::memset(SpcRam, 0, 0x10000);
        SmpBus.Cycle = 31; // the end of a sample: Run goes whole samples, as the SPC700 runs the DSP
        KorSdspEnable(true);
        KorSdspReset();
        Write(DSP_FLG, 0x20); // sound on, echo writes off, noise stopped
        Write(DSP_MVOLL, 0x7F);
        Write(DSP_MVOLR, 0x7F);
        Write(DSP_DIR, 0x02);
    }
    void TearDown() override { KorSdspEnable(false); }

    static void Write(int reg, int value) { KorSdspWrite(reg, uint8_t(value)); }
    static int Read(int reg) { return KorSdspRead(reg); }

    // Runs `samples` whole samples; returns the stereo frames they made.
    static std::vector<int16_t> Run(int samples)
    {
        Sdsp.RingRead = Sdsp.RingWrite;
        const int64_t target = Sdsp.DoneCycle + 32 * int64_t(samples);
        SmpBus.Cycle = target;
        KorSdspRunTo(target);
        std::vector<int16_t> frames;
        while (Sdsp.RingRead != Sdsp.RingWrite) {
            const int16_t* at = Sdsp.Ring + (Sdsp.RingRead % SDSP_RING_FRAMES) * 2;
            frames.push_back(at[0]);
            frames.push_back(at[1]);
            Sdsp.RingRead++;
        }
        return frames;
    }

    // Directory entry `source` at page 2: start and loop address.
    static void PutDirectory(int source, int start, int loop)
    {
        uint8_t* entry = SpcRam + 0x200 + source * 4;
        entry[0] = uint8_t(start);
        entry[1] = uint8_t(start >> 8);
        entry[2] = uint8_t(loop);
        entry[3] = uint8_t(loop >> 8);
    }
    // One BRR block at `address`: header, then 16 nibbles (high nibble first).
    static void PutBlock(int address, uint8_t header, const int (&nibbles)[16])
    {
        SpcRam[address] = header;
        for (int i = 0; i < 8; i++)
            SpcRam[address + 1 + i] = uint8_t(((nibbles[2 * i] & 15) << 4) | (nibbles[2 * i + 1] & 15));
    }
    // A looping square wave in one block: eight samples of +7 then eight of -7 at shift 12 (-8 runs
    // into the Gaussian table's documented overflow on three equal samples of -$4000).
    static void PutSquare(int source, int address)
    {
        const int square[16] = {7, 7, 7, 7, 7, 7, 7, 7, -7, -7, -7, -7, -7, -7, -7, -7};
        PutBlock(address, 0xC3, square); // shift 12, filter 0, end + loop
        PutDirectory(source, address, address);
    }
    // Keys voice `voice` on (KON written; the poll comes within two samples).
    static void KeyOn(int voice) { Write(DSP_KON, 1 << voice); }
};
