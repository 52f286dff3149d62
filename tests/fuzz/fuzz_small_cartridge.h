// A small running cartridge for the fuzz targets of the freeze-file loaders: a position needs a
// machine with a cartridge loaded and a few frames run.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/core.h"
#include "core/emulation.h"
#include "core/settings.h"
#include "tests/fuzz/fuzz_edits.h"

// A 32 KB LoROM cartridge: switch on the screen, then loop with NMIs enabled.
inline std::vector<uint8_t> SmallCartridge()
{
    std::vector<uint8_t> image(0x8000, 0);
    const uint8_t program[] = {
        0x78,             // SEI
        0x18, 0xFB,       // CLC, XCE
        0xA9, 0x0F,       // LDA #$0F
        0x8D, 0x00, 0x21, // STA $2100
        0xA9, 0x81,       // LDA #$81
        0x8D, 0x00, 0x42, // STA $4200
        0xEE, 0x00, 0x00, // INC $0000
        0x80, 0xFB,       // BRA to the INC
    };
    std::copy(program, program + sizeof program, image.begin());
    image[0x0100] = 0x40; // RTI
    const char title[] = "FREEZE FUZZ          ";
    std::copy(title, title + 21, image.begin() + 0x7FC0);
    image[0x7FD5] = 0x20;
    image[0x7FEA] = 0x00, image[0x7FEB] = 0x81; // native NMI
    image[0x7FFC] = 0x00, image[0x7FFD] = 0x80; // reset
    return image;
}

// Loads `image` from memory as the cartridge "game.smc"; 1 on success.
inline int LoadImageBytes(const std::vector<uint8_t>& image)
{
    CartridgeFiles files;
    files.Name = "game.smc";
    files.Parts.emplace_back(image);
    return KorLoadCartridgeFromBytes(files);
}

// Starts the core with sound on, loads the small cartridge and runs `frames` frames; false when a
// step fails.
inline bool StartSmallCartridge(int frames)
{
    KorInitSettings(1, 1, 1);
    if (!KorStartCore() || !LoadImageBytes(SmallCartridge())) return false;
    for (int frame = 0; frame < frames; frame++)
        KorEmulateFrame();
    return true;
}
