// The main CPU's four opcode tables.
#include "core/cpu/opcode_map.h"

constinit const OpcodeTableArray OpcodeTables[4] = {
    cpu65816::OpcodeMap<true, true>::Build(),   // M=1 X=1, and emulation mode
    cpu65816::OpcodeMap<true, false>::Build(),  // M=1 X=0
    cpu65816::OpcodeMap<false, false>::Build(), // M=0 X=0
    cpu65816::OpcodeMap<false, true>::Build(),  // M=0 X=1
};
