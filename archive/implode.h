// ZIP method 6, "imploded": a sliding-window coder whose literals, match lengths and the high six
// bits of match distances are Shannon-Fano coded.
// - The trees come first, each as run-length coded bit lengths: a byte holding the number of bytes
//   that follow minus one, then bytes whose low nibble is a bit length minus one and whose high
//   nibble is how many consecutive values have it, minus one. General-purpose flag value 4 adds a
//   literal tree of 256 codes in front of the length and distance trees (64 codes each).
// - Codes are assigned as the ZIP application note describes (longest codes first, counting up
//   from 0 in steps of their size) and sent most significant bit first.
// - A 1 bit starts a literal (a literal-tree code, else 8 plain bits). A 0 bit starts a match: the
//   low 7 (flag value 2: 8 KB window) or 6 (4 KB window) distance bits, a distance-tree code for
//   the high bits, then a length-tree code; length code 63 adds a further 8-bit byte. Matches are
//   at least 3 bytes long with a literal tree, else 2. Bytes before the output start read as zeros.
// Decoding tables look up 9 bits for literals, 7 for lengths, and 8 for distances when the member
// is above 200,000 compressed bytes (else 7); longer codes go through a second table.
#pragma once
#include <cstdint>

#include "archive/bit_input.h"

constexpr uint16_t IMPLODE_FLAG_8K_WINDOW = 2;
constexpr uint16_t IMPLODE_FLAG_LITERAL_TREE = 4;

// Decodes exactly `outputBytes` bytes into `output`. Returns outputBytes, or an OldMethodError.
int32_t Explode(BitInput& input, uint16_t generalPurposeFlags, uint64_t compressedBytes, uint8_t* output,
                int32_t outputBytes);
