// The SA-1's arithmetic unit ($2250-$2254, result at $2306-$230A) and its variable-length bit
// reader ($2258-$225B, window at $230C/$230D).
//
// Hardware facts: signed 16 x 16 multiply, signed-by-unsigned divide giving a 16-bit quotient and
// remainder, and a multiply-accumulate into a 40-bit sum whose overflow sets $230B bit 7; clearing
// the sum ($2250 bit 1) clears the flag too. The bit reader returns the 16 bits that
// start at the current bit of a little-endian stream and can advance by 1-16 bits.
#include "core/coproc/sa1.h"
#include "core/coproc/sa1_state.h"
#include "core/memory/memory_map.h"

namespace {
constexpr int64_t ACCUMULATOR_LIMIT = int64_t{1} << 39; // the sum is 40 bits wide

// The low 40 bits of a sum, sign-extended from bit 39.
int64_t Wrap40(int64_t sum)
{
    const uint64_t low = static_cast<uint64_t>(sum) & ((uint64_t{1} << 40) - 1);
    return static_cast<int64_t>(low ^ ACCUMULATOR_LIMIT) - ACCUMULATOR_LIMIT;
}
} // namespace

void KorSA1Compute()
{
    const int32_t ma = static_cast<int16_t>(SA1.MathOperandA);
    const uint16_t mb = SA1.MathOperandB;
    switch (SA1.Sa1MathMode) {
    case 0:
        SA1.Sa1MathResult = static_cast<uint64_t>(static_cast<int64_t>(ma * static_cast<int16_t>(mb)));
        break;
    case 1: {
        uint32_t packed;
        if (mb == 0) {
            packed = static_cast<uint32_t>(static_cast<uint16_t>(ma)) << 16; // quotient 0, remainder MA
        } else {
            const int32_t quotient = ma / static_cast<int32_t>(mb);
            const int32_t remainder = ma % static_cast<int32_t>(mb);
            packed = (static_cast<uint32_t>(quotient) & 0xFFFF) | (static_cast<uint32_t>(remainder) << 16);
        }
        SA1.Sa1MathResult = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(packed)));
        break;
    }
    default: {
        const int64_t sum =
            static_cast<int64_t>(SA1.Sa1MathResult) + static_cast<int64_t>(ma) * static_cast<int16_t>(mb);
        if (sum >= ACCUMULATOR_LIMIT || sum < -ACCUMULATOR_LIMIT) SA1.MathOverflow = 1;
        SA1.Sa1MathResult = static_cast<uint64_t>(Wrap40(sum));
        break;
    }
    }
}

void KorSA1FetchBits(bool advance)
{
    uint8_t* const reg = MemoryMap.RegisterShadow;
    uint32_t address = reg[0x2259] | (reg[0x225A] << 8) | (reg[0x225B] << 16);
    uint32_t step = 0;
    if (advance) {
        step = reg[0x2258] & 0x0F;
        if (step == 0) step = 16;
    }
    uint32_t position = SA1.Sa1BitPosition + step;
    if (position >= 16) {
        address = (address + (position >> 4) * 2) & 0xFFFFFF;
        position &= 0x0F;
    }
    const uint32_t stream =
        KorSA1ReadWord(address) | (static_cast<uint32_t>(KorSA1ReadWord(address + 2)) << 16);
    const uint32_t bits = stream >> position;
    reg[0x230C] = static_cast<uint8_t>(bits);
    reg[0x230D] = static_cast<uint8_t>(bits >> 8);
    if (advance) {
        SA1.Sa1BitPosition = position;
        reg[0x2259] = static_cast<uint8_t>(address);
        reg[0x225A] = static_cast<uint8_t>(address >> 8);
        reg[0x225B] = static_cast<uint8_t>(address >> 16);
    }
}
