// The SuperFX's block of a saved position ("GSU"): what the GSU keeps outside its register window.
// The window itself (registers, SFR, banks, CBR and the cache RAM) travels in the register shadow
// ("FIL"), the GSU's RAM in the battery RAM ("SRA"). Older readers stop before this block.
#pragma once
#include "core/persist/freeze_fields.h"

const FieldTable& GsuFieldTable();
// After the block was read into the GSU: values that index tables are brought into range.
void KorCheckLoadedGsu();
