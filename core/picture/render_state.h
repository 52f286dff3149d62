// The renderer's private state. Never saved. The picture registers, the controller ports and the
// tile cache reach the fields below; the renderer owns the rest of the record.
#pragma once
#include <cstdint>

struct RenderState {
    // Set by the picture registers, cleared by the renderer once it has acted on them.
    uint32_t PaletteDirty;
    uint32_t SpriteListDirty;
    uint32_t DirectColourDirty;
    uint32_t VramReadFresh; // the first VRAM read after an address change
    // Brightness-scaled 5-bit components of each palette entry, and the entry as an output pixel.
    const uint8_t* LevelRow;
    uint32_t RedOf[256], GreenOf[256], BlueOf[256];
    uint16_t Colour16[256];
    // Scan lines drawn and scan lines the CPU has passed; a flush is needed exactly when they differ.
    uint32_t LinesDone;
    uint32_t LineReached;
    // Controllers: which device answers on the ports, and the five button words.
    uint32_t ControllerMode;
    uint32_t PadWords[5];
};

extern RenderState Render;
