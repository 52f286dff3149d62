// A small running cartridge for the fuzz targets of the freeze-file loaders: a position needs a
// machine with a cartridge loaded and a few frames run.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/core.h"
#include "core/emulation.h"
#include "core/settings.h"
#include "tests/fuzz/fuzz_files.h"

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

// Makes the scratch folder `name`, starts the core with sound on, loads the small cartridge from
// that folder and runs `frames` frames. Returns the folder, "" when a step fails.
inline std::string StartSmallCartridge(const std::string& name, int frames)
{
    const std::string folder = MakeScratchFolder(name);
    if (folder.empty()) return "";
    KorInitSettings(1, 1, 1);
    if (!KorStartCore()) return "";
    const std::vector<uint8_t> image = SmallCartridge();
    const std::string rom = folder + "/game.smc";
    if (!WriteFile(rom, image.data(), image.size()) || !KorLoadCartridge(rom.c_str())) return "";
    for (int frame = 0; frame < frames; frame++)
        KorEmulateFrame();
    return folder;
}
