// The decompression chips' blocks of a saved position: "SDD" (the S-DD1's decompressor, with a
// transfer in progress) and "S71" (the SPC7110's stream and offset-write state). Their registers
// travel in the register shadow ("FIL"), the RTC-4513's clock in the battery RAM ("SRA"). Files
// without these blocks load with the chips as reset left them.
#pragma once
#include "core/persist/freeze_fields.h"

const FieldTable& Sdd1FieldTable();
const FieldTable& Spc7110FieldTable();
