// The cartridge memory layouts: each builder fills every block entry of the main maps.
#pragma once

enum class MemoryLayout {
    LoRom,
    HiRom,
    ExtendedHiRom,
    LinearBankLoRom,
    SuperFx,
    Sa1,
    LoRom24Mbit,
    SufamiBase,
    LoRomLinearSram,
    LoRomFourMirrors,
    Spc7110,
};

struct LayoutOptions {
    bool Dsp1 = false;          // DSP-1 ports at $6000-$7FFF (and the extras of LoROM)
    bool C4 = false;            // C4 registers at $6000-$7FFF of LoROM
    bool Deinterleaved = false; // Extended HiROM image that was de-interleaved while loading
};

// Clears the RAM/ROM flags, runs the layout's builder and write-protects the ROM blocks.
void KorBuildLayout(MemoryLayout layout, const LayoutOptions& options);

void KorPlaceWorkRam();
void KorPlaceWorkRamLinearSram();
void KorLockRomBlocks();
