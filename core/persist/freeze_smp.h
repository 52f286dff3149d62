// The bus-cycle SPC700's block of a saved position ("SMP"): its clock count, the timers' last
// update and the TEST register, so the timers' stages keep their phase across a load. It comes last,
// so older readers stop before it; a file without it leaves the reset values.
#pragma once
#include "core/persist/freeze_fields.h"

const FieldTable& SmpFieldTable();
