// The Cx4's block of a saved position ("CX4"): its processor (accumulator, multiplier, data and
// pointer registers, flags, program counter, page, call stack, run flag and clock). The window (data
// RAM, I/O registers, R0-R15) travels in the register shadow ("FIL"). Written only for Cx4
// cartridges; older readers stop before it, and a file without it loads with the chip idle.
#pragma once
#include "core/persist/freeze_fields.h"

const FieldTable& C4FieldTable();
