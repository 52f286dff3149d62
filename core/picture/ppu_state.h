// The picture processor's register state as the CPU has set it, plus the CPU-side timer and
// controller fields kept beside it. The field order is the order of the freeze file's "PPU" block.
#pragma once
#include <cstdint>

struct LayerRegs {
    uint16_t MapAddr; // tile-map base, VRAM word address
    uint16_t ScrollY;
    uint16_t ScrollX;
    uint8_t BigTiles;  // 0 = 8x8, 1 = 16x16 tiles
    uint16_t CharAddr; // tile-data base, VRAM word address
    uint16_t MapShape; // tile-map size code 0-3
};

struct SpriteEntry {
    int16_t X; // -256..255
    uint16_t Y;
    uint16_t Tile; // 0-511
    uint8_t FlipV;
    uint8_t FlipH;
    uint8_t Pri;
    uint8_t Palette;
    uint8_t Large;
};

// Window areas in index order.
enum WindowArea { AREA_BG1, AREA_BG2, AREA_BG3, AREA_BG4, AREA_SPRITES, AREA_COLOUR, AREA_COUNT };

struct PpuState {
    uint8_t ScreenMode;
    uint8_t Bg3OnTop;
    uint8_t MasterLevel;
    uint32_t VramIncOnHigh;
    uint8_t VramStep;
    uint16_t VramAddr;
    uint16_t VramRemapMask;
    uint16_t VramRemapCount;
    uint16_t VramRemapShift;
    LayerRegs Layers[4];
    uint32_t CgramHighNext;
    uint16_t Cgram[256];
    uint8_t SpriteStart;
    uint8_t SpriteLast;
    SpriteEntry Sprites[128];
    uint8_t OamRotation;
    uint16_t OamAddr;
    uint8_t OamWriteLatch;
    uint16_t OamTileAddr;
    uint16_t IrqLine, IrqColumn;
    uint16_t VCounterLatch;
    uint16_t HCounterLatch;
    uint8_t HCounterReadHigh;
    uint8_t VCounterReadHigh;
    uint8_t CountersLatched;
    int16_t Mode7A, Mode7B, Mode7C, Mode7D;
    int16_t Mode7X, Mode7Y;
    uint8_t Pad1Bit, Pad2Bit;
    uint8_t CgramAddr;
    uint8_t FixedRed, FixedGreen, FixedBlue;
    uint16_t OamAddrReload;
    uint16_t VisibleLines;
    uint32_t WramPortAddr;
    uint8_t LayerHide;
    uint32_t ForceBlank;
    uint32_t ObjMainFlag, ObjSubFlag;
    uint8_t ObjSizeSel;
    uint16_t ObjCharBase;
    uint32_t ObjExtra;
    uint8_t OamReadHigh;
    uint8_t Oam[544];
    uint32_t VTimerOn, HTimerOn;
    int16_t HTimerCycle;
    uint8_t MosaicSize;
    uint32_t MosaicOn[4];
    uint32_t Mode7FlipX;
    uint32_t Mode7FlipY;
    uint8_t Mode7Outside;
    uint8_t Win1Left, Win1Right, Win2Left, Win2Right;
    uint8_t WinLogic[AREA_COUNT];
    uint8_t Win1Enable[AREA_COUNT], Win2Enable[AREA_COUNT];
    uint32_t Win1Outside[AREA_COUNT], Win2Outside[AREA_COUNT];
    uint32_t WindowsDirty;
    uint8_t CgramReadHigh;
    uint16_t ObjCharGap;
    uint32_t MulPending;
    uint8_t Pad3Bit;
    uint8_t MouseSensitivity[2];
    uint32_t PortNoise; // state of the sound ports' stand-in answers (see ppu_ports.cpp)
};

extern PpuState PPU;
