// The SA-1's timer: $2210 picks H/V or linear counting and enables the H and V matches, $2211
// restarts the count at 0, $2212-$2215 hold the H and V match values, a match sets $2301 bit 6 and
// (with $220A bit 6) raises the SA-1's timer interrupt, and reading $2302 latches the count into
// $2302-$2305.
//
// Hardware facts: the cartridge sees no picture timing, so the count runs on its own from its
// restart: in H/V mode H counts the dots of a line and V the lines of a frame; the linear mode is an
// 18-bit count whose low 9 bits match like H and high 9 bits like V.
// Simplifications: the count is derived from the main CPU's line and cycle the way its own H/V
// counters are (the console's 341 dots per line and lines per frame), so it advances however the SA-1
// is scheduled; it starts with the power-on frame. The count is brought up to date lazily: at every
// SA-1 step while its interrupt can arrive, and whenever a register shows or changes it.
#include "core/console_timing.h"
#include "core/coproc/sa1.h"
#include "core/coproc/sa1_state.h"
#include "core/cpu/cpu.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"

namespace {

constexpr uint64_t HV_DOTS_PER_LINE = DOTS_PER_LINE;
constexpr uint64_t LINEAR_DOTS_PER_LINE = 512; // the low 9 bits of the linear count
constexpr uint64_t LINEAR_PERIOD = uint64_t{1} << 18;

uint8_t& Reg(uint16_t address) { return MemoryMap.RegisterShadow[address]; }

// The dot of the main CPU's line; may pass 341 for the few cycles before the line-end event.
int32_t DotNow()
{
    const int64_t lineCycles = EmuSettings.CyclesPerLine > 0 ? EmuSettings.CyclesPerLine : 1;
    return static_cast<int32_t>(static_cast<int64_t>(CPU.CycleCount) * HV_DOTS_PER_LINE / lineCycles);
}

bool Linear() { return Reg(0x2210) & 0x80; }
uint64_t DotsPerLine() { return Linear() ? LINEAR_DOTS_PER_LINE : HV_DOTS_PER_LINE; }
uint64_t Period() { return Linear() ? LINEAR_PERIOD : (KorLastScanLine() + 1) * HV_DOTS_PER_LINE; }
uint64_t MatchH() { return (Reg(0x2212) | (Reg(0x2213) << 8)) & 0x1FF; }
uint64_t MatchV() { return (Reg(0x2214) | (Reg(0x2215) << 8)) & 0x1FF; }

uint64_t ElapsedNow()
{
    const uint32_t lines = CpuDispatch.LinesRun - SA1.TimerRefLine; // wraps safely
    const int64_t dots = static_cast<int64_t>(lines) * HV_DOTS_PER_LINE + DotNow() - SA1.TimerRefDot;
    return SA1.TimerElapsedDots + static_cast<uint64_t>(dots > 0 ? dots : 0);
}

void Rebase(uint64_t elapsed)
{
    SA1.TimerElapsedDots = elapsed;
    SA1.TimerRefLine = CpuDispatch.LinesRun;
    SA1.TimerRefDot = DotNow();
}

// The counts that match: every Modulus dots at Residue.
struct Match {
    uint64_t Modulus;
    uint64_t Residue;
};

// False when the timer is off or its match value lies outside the count's range.
bool CurrentMatch(Match& match)
{
    const uint8_t enables = Reg(0x2210) & 3;
    if (!enables) return false;
    const uint64_t lineDots = DotsPerLine();
    const uint64_t period = Period();
    const uint64_t h = (enables & 1) ? MatchH() : 0;
    const uint64_t lineStart = MatchV() * lineDots;
    if (h >= lineDots || ((enables & 2) && lineStart >= period)) return false;
    if (enables == 1)
        match = {lineDots, h};
    else
        match = {period, lineStart + h};
    return true;
}

// How many matching counts lie in [0, count].
uint64_t MatchesUpTo(const Match& match, uint64_t count)
{
    return count < match.Residue ? 0 : (count - match.Residue) / match.Modulus + 1;
}

bool HasOpcodeTable() { return SA1.Dispatch.OpcodeTable != nullptr; }

// From the current reference: the main CPU's position of the next match, watched by the step.
void ScheduleNextMatch(const Match& match)
{
    const uint64_t next = match.Residue + MatchesUpTo(match, SA1.TimerElapsedDots) * match.Modulus;
    const uint64_t dots = static_cast<uint64_t>(SA1.TimerRefDot) + (next - SA1.TimerElapsedDots);
    SA1.TimerDueLine = SA1.TimerRefLine + static_cast<uint32_t>(dots / HV_DOTS_PER_LINE);
    const uint64_t dot = dots % HV_DOTS_PER_LINE;
    SA1.TimerDueCycle =
        static_cast<int32_t>((dot * EmuSettings.CyclesPerLine + HV_DOTS_PER_LINE - 1) / HV_DOTS_PER_LINE);
}

} // namespace

// The count starts with the frame, so that until a restart its H/V count is the picture's.
void KorSA1TimerPowerOn()
{
    SA1.TimerArmed = 0;
    Rebase(CPU.ScanLine * HV_DOTS_PER_LINE + static_cast<uint64_t>(DotNow() > 0 ? DotNow() : 0));
}

void KorSA1TimerCatchUp()
{
    const uint64_t now = ElapsedNow();
    Match match{};
    const bool on = CurrentMatch(match);
    if (on && MatchesUpTo(match, now) > MatchesUpTo(match, SA1.TimerElapsedDots)) {
        Reg(0x2301) |= 0x40;
        if (Reg(0x220A) & 0x40) KorSA1RaiseSource(SA1_SOURCE_TIMER);
    }
    Rebase(now);
    SA1.TimerArmed = on && (Reg(0x220A) & 0x40) && HasOpcodeTable();
    if (SA1.TimerArmed) ScheduleNextMatch(match);
}

void KorSA1TimerRestart()
{
    KorSA1TimerCatchUp();
    KorSA1TimerResume(0);
}

void KorSA1TimerLatch()
{
    KorSA1TimerCatchUp();
    const uint64_t count = SA1.TimerElapsedDots % Period();
    const uint64_t h = count % DotsPerLine();
    const uint64_t v = count / DotsPerLine();
    Reg(0x2302) = static_cast<uint8_t>(h);
    Reg(0x2303) = static_cast<uint8_t>(h >> 8);
    Reg(0x2304) = static_cast<uint8_t>(v);
    Reg(0x2305) = static_cast<uint8_t>(v >> 8);
}

uint64_t KorSA1TimerElapsed()
{
    KorSA1TimerCatchUp();
    return SA1.TimerElapsedDots;
}

void KorSA1TimerResume(uint64_t elapsedDots)
{
    Rebase(elapsedDots);
    KorSA1TimerCatchUp();
}
