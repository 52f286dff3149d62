// Polling loops of the bus-cycle SPC700, passed over exactly.
//
// A pass that ends where it began with the same registers, no write, no DSP read and no counter read
// as non-zero repeats exactly until a port changes or a timer steps. Such a loop is parked: its
// passes are counted on as time goes by instead of being run, up to the pass before the next timer
// step, and a port write from the 65c816 first runs the pass in flight as far as the last catch-up
// went (KorSmpSettle), so every access lands where running each pass would have put it.
#include "core/sound/smp_cycles.h"

bool SmpLoopParked;

namespace {

using namespace smp;

// The state at the top of the last pass.
struct LoopPass {
    uint32_t Top = 0x10000;
    int64_t Cycle;
    uint32_t SideEffects;
    bool RegistersKept; // the registers below belong to this pass
    int32_t A, X, Y, Sp, Psw, C, V, ZN, H;
};
LoopPass LastPass;

// While parked the SPC700 sits at the loop's top with its clock (SmpBus.Cycle) there, and
// APU.ApuClock one pass later: the pass in flight counts as run for the catch-up.
struct ParkedLoop {
    int32_t PassMasterCycles;
    int32_t PassClocks;
    int64_t PassesLeft; // passes that end before the next timer step
};
ParkedLoop Parked;
bool Settling; // no parking while a settle runs the pass in flight

// Longer passes are run: their clocks in master cycles must fit the catch-up's 32-bit clock.
constexpr int64_t PARK_PASS_CLOCKS_LIMIT = 1 << 16;

void Unpark()
{
    APU.ApuClock -= Parked.PassMasterCycles;
    SmpLoopParked = false;
}

} // namespace

void KorSmpTakeLoopPass()
{
    // A busy loop (it writes, or branches back to another top) costs only this first check; the
    // registers are compared from the second pass at the same top with nothing written.
    if (LastPass.Top != Pc || LastPass.SideEffects != SmpSideEffects) {
        LastPass.Top = Pc;
        LastPass.SideEffects = SmpSideEffects;
        LastPass.Cycle = SmpBus.Cycle;
        LastPass.RegistersKept = false;
        return;
    }
    const LoopPass now{Pc,
                       SmpBus.Cycle,
                       SmpSideEffects,
                       true,
                       RegA(),
                       RegX(),
                       RegY(),
                       RegSp(),
                       SpcRegisters.RegPsw,
                       SpcCore.FlagC,
                       SpcCore.FlagV,
                       SpcCore.ResultZN,
                       SpcCore.HalfCarryBits};
    const LoopPass last = LastPass;
    const bool repeats = last.RegistersKept && last.A == now.A && last.X == now.X && last.Y == now.Y &&
                         last.Sp == now.Sp && last.Psw == now.Psw && last.C == now.C && last.V == now.V &&
                         last.ZN == now.ZN && last.H == now.H;
    LastPass = now;
    if (!repeats || Settling || SmpSlowCycles) return;
    const int64_t passClocks = now.Cycle - last.Cycle;
    if (passClocks <= 0 || passClocks > PARK_PASS_CLOCKS_LIMIT) return;
    const int64_t passes = (KorSmpNextTick() - SmpBus.Cycle) / passClocks - 1;
    if (passes <= 0) return;
    Parked = {int32_t(passClocks) * SpcCore.CycleUnit, int32_t(passClocks), passes};
    SmpLoopParked = true;
    APU.ApuClock += Parked.PassMasterCycles;
}

// The passes that end by the catch-up's target are counted on. When the target lies before the pass
// in flight ends, the loop is unparked with nothing counted and the SPC700 runs an instruction.
bool KorSmpCountParkedPasses()
{
    const int64_t ahead = int64_t(SpcRunUntil) - APU.ApuClock;
    if (ahead < 0) {
        Unpark();
        return false;
    }
    // Catch-ups mostly come once per 65c816 instruction, less than a pass apart: no division then.
    int64_t passes = ahead < Parked.PassMasterCycles ? 1 : ahead / Parked.PassMasterCycles + 1;
    if (passes > Parked.PassesLeft) passes = Parked.PassesLeft;
    Parked.PassesLeft -= passes;
    PendingClocks += uint32_t(passes * Parked.PassClocks);
    CommitClocks();
    LastPass.Cycle = SmpBus.Cycle;
    if (Parked.PassesLeft == 0) Unpark();
    return true;
}

void KorSmpForgetLoopPass()
{
    LastPass = LoopPass{};
    SmpLoopParked = false;
}

void KorSmpSettle()
{
    if (!SmpLoopParked) return;
    Unpark();
    Settling = true;
    KorSpcCatchUp(SpcRunUntil);
    Settling = false;
    // What comes next (a port write) may change the loop: its next pass is compared with none.
    LastPass.Top = LoopPass{}.Top;
}
