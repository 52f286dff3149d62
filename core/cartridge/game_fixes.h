// Per-game adjustments: settings, map entries, timing and ROM bytes for cartridges recognised by
// title, game code or maker code.
#pragma once
#include <cstdint>

// Cleared by every cartridge load, read where each adjustment takes effect.
struct GameFixesRecord {
    uint8_t LatchResetsVToggle;   // latching the counters also resets the vertical read toggle
    uint8_t IgnoreLateVIrq;       // $4200 leaves the V-timer off when IrqLine > 208
    uint8_t ApuPortFix;           // alternative APU port read values
    uint8_t Read4200AsStatus;     // reading $4200 returns the $4212 status
    uint8_t Ppu213EValue;         // value read from $213E
    uint8_t PadHighBits;          // non-zero pad words get bits 16-31 set
    uint8_t EnvelopeReadFix;      // envelope read-back as with SoundEnvelopeHeightReading
    uint8_t SramFillValue;        // battery RAM fill byte before a battery RAM file is loaded
    uint8_t BlackUnderMainScreen; // with colour-window spans, black instead of the sub screen beneath
};

extern GameFixesRecord GameFixes;

// Clears the record and sets the battery RAM fill byte to $60 (start of every load).
void KorClearGameFixes();
// Runs at every cartridge set-up, after the layout and timing have been chosen: recognises the
// game by the trimmed RomName (before it is made printable), RomId and MakerCode of MemoryMap.
void KorApplyGameFixes();
