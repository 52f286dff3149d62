// The blocks of a saved position for the NEC DSP chip run from its program ("NEC": registers,
// stack, flags and RAM) and the MSU-1 ("MSU": data offset, track, position, volume, flags). Each is
// written only when its chip is in use; files without them load with the chip reset. The OBC1 keeps
// its state in battery RAM, which travels in the SRA block.
#pragma once
#include <cstdint>
#include <vector>

#include "core/persist/freeze_stream.h"

struct CartChipStaged {
    bool HasNec = false, HasMsu = false;
    std::vector<uint8_t> Nec, Msu;
};

const FieldTable& NecFieldTable();
const FieldTable& Msu1FieldTable();
bool KorWriteCartChipBlocks(FreezeOutput& out);
// False when a block is there but broken.
bool KorReadCartChipBlocks(FreezeInput& in, CartChipStaged& staged);
// After the machine reset of a load; also brings the loaded values into range.
void KorApplyCartChipBlocks(const CartChipStaged& staged);
