// The console's clocks and frame geometry, the one place every part of the program reads them from
// (the main loop, the SA-1 timer, the sound pacing, the window's frame pacing, the libretro core).
// Hardware facts: the master clock runs at 236.25 / 11 MHz (NTSC) or 21.28137 MHz (PAL); a line is
// 1,364 master cycles, 340 counter dots of 4 cycles of which dots 323 and 327 last 6; an NTSC frame
// has 262 lines, a PAL frame 312, and interlace adds line 262 / 312 on every other field. Without
// interlace line 240 of every other NTSC field is 4 cycles short, so two NTSC frames last
// 2 x 262 x 1,364 - 4 cycles; with interlace PAL's line 311 is 4 cycles long on field 1. The H-blank flag
// rises at dot 274, HDMA runs at dot 278, the DRAM refresh stops the CPU for 40 cycles a line from about dot
// 134, and V-blank starts on the line after the last visible one.
#pragma once
#include <cstdint>

struct ConsoleTimingRecord {
    uint64_t MasterClockNumerator; // master clock in Hz = numerator / denominator
    uint64_t MasterClockDenominator;
    int32_t MasterCyclesPerLine;       // 1,364
    int32_t LinesPerFrame;             // without the interlace line
    uint64_t MasterCyclesPerTwoFrames; // two fields, short line included
};

constexpr ConsoleTimingRecord NTSC_TIMING = {236250000, 11, 1364, 262, 2 * 262 * 1364 - 4};
constexpr ConsoleTimingRecord PAL_TIMING = {21281370, 1, 1364, 312, 2 * 312 * 1364};

constexpr int32_t MASTER_CYCLES_PER_LINE = 1364;
constexpr int32_t MASTER_CYCLES_PER_DOT = 4;
constexpr int32_t DOTS_PER_LINE = 341; // counter positions 0-340; 340 only exists on a long line
constexpr int32_t FIRST_LONG_DOT = 323;
constexpr int32_t SECOND_LONG_DOT = 327;
constexpr int32_t HBLANK_START_CYCLE = 274 * MASTER_CYCLES_PER_DOT;
constexpr int32_t HDMA_LINE_CYCLE = 278 * MASTER_CYCLES_PER_DOT;
constexpr int32_t REFRESH_START_CYCLE = 536;
constexpr int32_t REFRESH_CYCLES = 40;

// Interrupt timing. The NMI flag ($4210 bit 7) rises 2 cycles into the first V-blank line; the H/V
// timer's flag ($4211 bit 7) 14 cycles after the start of dot HTIME, or at cycle 10 for HTIME 0 and
// for the V-timer alone. The CPU's interrupt inputs follow their flags 4 cycles later and are
// sampled at the start of an instruction's last bus cycle. A register access samples the time 2
// cycles after its bus cycle starts; the time-keeping registers are 6-cycle accesses.
constexpr int32_t NMI_FLAG_CYCLE = 2;
constexpr int32_t NMI_SEEN_DELAY_CYCLES = 4;
constexpr int32_t IRQ_SEEN_DELAY_CYCLES = 4;
constexpr int32_t TIMER_FLAG_AFTER_DOT_CYCLES = 14;
constexpr int32_t TIMER_FLAG_DOT0_CYCLE = 10;
constexpr int32_t REGISTER_SAMPLE_CYCLES = 2;
constexpr int32_t REGISTER_ACCESS_CYCLES = 6;
// A time that lies before any event still of interest (times move back by a line each line end).
constexpr int32_t LONG_AGO_CYCLE = -(1 << 28);

inline const ConsoleTimingRecord& KorConsoleTiming(bool pal) { return pal ? PAL_TIMING : NTSC_TIMING; }

// Frames a second averaged over two fields: 60.0988 (NTSC) or 50.0070 (PAL).
inline double KorConsoleFramesPerSecond(bool pal)
{
    const ConsoleTimingRecord& t = KorConsoleTiming(pal);
    return 2.0 * static_cast<double>(t.MasterClockNumerator) /
           (static_cast<double>(t.MasterClockDenominator) * static_cast<double>(t.MasterCyclesPerTwoFrames));
}

// Lines a second, for pacing per line (sound).
inline double KorConsoleLinesPerSecond(bool pal)
{
    return KorConsoleFramesPerSecond(pal) * KorConsoleTiming(pal).LinesPerFrame;
}

// The counter dot ($213C) at a master-cycle position within a normal line: 4 cycles a dot, 6 for
// dots 323 and 327.
constexpr int32_t KorDotAtCycle(int32_t cycle)
{
    constexpr int32_t firstLongStart = FIRST_LONG_DOT * MASTER_CYCLES_PER_DOT;          // 1292
    constexpr int32_t secondLongStart = firstLongStart + 6 + 3 * MASTER_CYCLES_PER_DOT; // 1310
    if (cycle < firstLongStart) return cycle / MASTER_CYCLES_PER_DOT;
    if (cycle < firstLongStart + 6) return FIRST_LONG_DOT;
    if (cycle < secondLongStart)
        return FIRST_LONG_DOT + 1 + (cycle - firstLongStart - 6) / MASTER_CYCLES_PER_DOT;
    if (cycle < secondLongStart + 6) return SECOND_LONG_DOT;
    return SECOND_LONG_DOT + 1 + (cycle - secondLongStart - 6) / MASTER_CYCLES_PER_DOT;
}

// The first master cycle of a dot, the inverse of KorDotAtCycle.
constexpr int32_t KorCycleOfDot(int32_t dot)
{
    if (dot <= FIRST_LONG_DOT) return dot * MASTER_CYCLES_PER_DOT;
    if (dot <= SECOND_LONG_DOT) return dot * MASTER_CYCLES_PER_DOT + 2;
    return dot * MASTER_CYCLES_PER_DOT + 4;
}
static_assert(KorDotAtCycle(1363) == 339 && KorDotAtCycle(1297) == 323 && KorDotAtCycle(1298) == 324);
static_assert(KorCycleOfDot(328) == 1316 && KorDotAtCycle(KorCycleOfDot(327)) == 327);
