// The bus-cycle SPC700's operand modes: each effective address with the cycles that form it.
#pragma once
#include "core/sound/smp_cycles.h"

namespace smp {

enum Mode { DP, DPX, DPY, INDX, ABS, ABSX, ABSY, DPXIND, DPINDY, IMM };

// Cycles after the opcode fetch, by mode: DP one fetch; DP+X/Y a fetch and an internal cycle; (X)
// a dummy fetch; ABS two fetches; ABS+X/Y two fetches and an internal cycle; the indirect modes a
// fetch, an internal cycle and two pointer reads.
template <Mode M> uint32_t Address()
{
    if constexpr (M == DP) return Page(Fetch());
    if constexpr (M == DPX || M == DPY) {
        const uint32_t offset = Fetch();
        Idle();
        return Page(offset + uint32_t(M == DPX ? RegX() : RegY()));
    }
    if constexpr (M == INDX) {
        DummyFetch();
        return Page(uint32_t(RegX()));
    }
    if constexpr (M == ABS) return FetchWord();
    if constexpr (M == ABSX || M == ABSY) {
        const uint32_t base = FetchWord();
        Idle();
        return (base + uint32_t(M == ABSX ? RegX() : RegY())) & 0xFFFF;
    }
    if constexpr (M == DPXIND) {
        const uint32_t offset = Fetch() + uint32_t(RegX());
        Idle();
        const uint32_t low = Read(Page(offset));
        // Both pointer bytes pass through Page, so a pointer at offset $FF takes its high byte
        // from offset $00 of the same page.
        return low | (uint32_t(Read(Page(offset + 1))) << 8);
    }
    if constexpr (M == DPINDY) {
        const uint32_t offset = Fetch();
        Idle();
        const uint32_t low = Read(Page(offset));
        const uint32_t pointer = low | (uint32_t(Read(Page(offset + 1))) << 8);
        return (pointer + uint32_t(RegY())) & 0xFFFF;
    }
    return 0;
}

template <Mode M> uint8_t Source()
{
    if constexpr (M == IMM)
        return Fetch();
    else
        return Read(Address<M>());
}

} // namespace smp
