// Power-on state of the picture processor and the palette's output colours. Master brightness
// scales each 5-bit colour component through a 16-row table; every palette entry is kept as scaled
// components and as a 5:6:5 output pixel (green in bits 10-6, bit 5 left for colour math).
#include <cstring>

#include "core/io/cpu_registers.h"
#include "core/memory/memory_map.h"
#include "core/picture/ppu.h"
#include "core/picture/ppu_ports.h"
#include "core/picture/tile_cache.h"

namespace {

// Entry [b][c] = floor(c * b / 15 + 1/2).
constexpr BrightnessRows MakeBrightnessTable()
{
    BrightnessRows table{};
    for (int level = 0; level < 16; level++)
        for (int c = 0; c < 32; c++)
            table.Level[level][c] = static_cast<uint8_t>((2 * c * level + 15) / 30);
    return table;
}

// The start palette: entry i spreads its bits over the three components.
uint16_t StartColour(int i)
{
    const int red = (i & 7) << 2;
    const int green = ((i >> 3) & 7) << 2;
    const int blue = ((i >> 6) & 2) << 3;
    return static_cast<uint16_t>(red | green << 5 | blue << 10);
}

void ResetRegisterShadow()
{
    uint8_t* shadow = MemoryMap.RegisterShadow;
    // Unwritten registers read back the open-bus value: the high byte of their address.
    for (uint32_t address = 0; address < REGISTER_SHADOW_BYTES; address++)
        shadow[address] = static_cast<uint8_t>(address >> 8);
    std::memset(shadow + 0x2100, 0, 0x100);
    std::memset(shadow + 0x4000, 0, 0x100);
    std::memset(shadow + 0x4200, 0, 0x100);
    std::memset(shadow + 0x1000, 0, 0x1000);
}

void ResetRenderState()
{
    Render.PaletteDirty = 1;
    Render.SpriteListDirty = 1;
    Render.DrawThisFrame = 1;
    Render.DirectColourDirty = 1;
    Render.FramesEmulated = Render.FramesDrawn = Render.FramesDrawnShown = Render.FramesSkipped = 0;
    for (int depth = 0; depth < TILE_DEPTHS; depth++)
        if (TileCaches.Valid[depth]) std::memset(TileCaches.Valid[depth], TILE_STALE, TILE_FLAG_BYTES[depth]);
    Render.VramPrefetchWord = 0;
    Render.InterlaceLatched = 0;
    Render.OutputWidth = 256;
    Render.OutputHeight = 224;
    Render.LinesDone = Render.LineReached = 0;
    std::memset(Render.Spans, 0, sizeof Render.Spans);
}

} // namespace

const BrightnessRows BrightnessTable = MakeBrightnessTable();

void KorUseLevelColours()
{
    const int level = PPU.MasterLevel & 15;
    RenderState::LevelColours& colours = Render.ByLevel[level];
    Render.LevelRow = BrightnessTable.Level[level];
    Render.RedOf = colours.Red;
    Render.GreenOf = colours.Green;
    Render.BlueOf = colours.Blue;
    Render.Colour16 = colours.Colour16;
}

namespace {
// The colour pointers are never null, even before the first power-up.
[[maybe_unused]] const bool ColoursPointed = (KorUseLevelColours(), true);
} // namespace

void KorRebuildColours()
{
    KorUseLevelColours();
    for (int i = 0; i < 256; i++)
        KorRecomputeColour(i);
}

void KorPowerUpPpu()
{
    std::memset(&PPU, 0, sizeof PPU);
    PPU.VramStep = 1;
    for (int area = 0; area < AREA_COUNT; area++)
        PPU.Win1Outside[area] = PPU.Win2Outside[area] = 1;
    PPU.Win1Left = PPU.Win2Left = 1;
    PPU.WindowsDirty = 1;
    for (int i = 0; i < 256; i++)
        PPU.Cgram[i] = StartColour(i);
    PPU.SpriteLast = 127;
    PPU.VisibleLines = 224;
    PPU.ForceBlank = 1;

    ResetRenderState();
    KorRebuildColours();
    ResetRegisterShadow();
    KorResetCpuSideIo();
}
