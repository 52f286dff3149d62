// The clocked sound DSP's block of a saved position ("SDP"): its registers, the voices' decode,
// pitch and envelope state, the echo unit and the global counters, as 32-bit little-endian words
// after the 128 register bytes. It comes after the SPC700's block, so older readers stop before it;
// a file without it starts the DSP from the saved registers (voices silent until keyed on again).
#pragma once
#include <cstdint>
#include <vector>

// Bytes of the block.
uint32_t KorSdspBlockBytes();
// The block's image of the DSP as it is now (brought up to the SPC700's clock first).
std::vector<uint8_t> KorPackSdsp();
// Applies an image (a shorter one only replaces what it holds) after the SPC700's blocks were
// applied; brings every loaded value back into range.
void KorUnpackSdsp(const std::vector<uint8_t>& image);
