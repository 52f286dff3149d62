// A renderer with the picture state set directly: the tests fill PpuState, video RAM, the palette
// and the register shadow, run one frame through the renderer's entry points and read pixels of
// the frame buffer.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>

#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/picture/frame_buffer.h"
#include "core/picture/ppu.h"
#include "core/picture/render_state.h"
#include "core/picture/renderer.h"
#include "core/picture/renderer_context.h"
#include "core/picture/tile_cache.h"
#include "core/platform.h"
#include "core/settings.h"
#include "tests/support/test_support.h"

// A 5-bit-per-component colour as the palette stores it, and as the picture shows it at full
// brightness.
inline uint16_t Bgr15(uint32_t red, uint32_t green, uint32_t blue)
{
    return static_cast<uint16_t>(red | green << 5 | blue << 10);
}
inline uint16_t Out565(uint32_t red, uint32_t green, uint32_t blue)
{
    return static_cast<uint16_t>(red << 11 | green << 6 | blue);
}

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartCoreForTest();
        std::memset(&CPU, 0, sizeof CPU);
        std::memset(MemoryMap.VideoRam, 0, VIDEO_RAM_BYTES);
        KorPowerUpPpu();
        KorResetPlatformHooks();
        EmuSettings.Transparency = 1;
        PPU.ForceBlank = 0;
        PPU.MasterLevel = 15;
        for (auto& colour : PPU.Cgram)
            colour = 0;
        for (auto& shadow : {0x2105, 0x212C, 0x212D, 0x212E, 0x212F, 0x2130, 0x2131, 0x2133})
            Shadow(shadow, 0);
        Render.DrawThisFrame = 1;
        Render.LinesDone = Render.LineReached = 0;
        std::memset(FrameBuffer, 0xAA, sizeof FrameBuffer);
    }

    static void Shadow(uint32_t address, uint8_t value) { MemoryMap.RegisterShadow[address] = value; }
    static void SetColour(int index, uint16_t bgr15) { PPU.Cgram[index] = bgr15; }
    static uint16_t Pixel(int x, int y) { return FrameBuffer[y * FRAME_WIDTH + x]; }

    // Layers on the main ($212C) and sub ($212D) screens.
    static void MainScreen(uint8_t layers) { Shadow(0x212C, layers); }
    static void SubScreen(uint8_t layers) { Shadow(0x212D, layers); }
    static void Mode(int mode) { PPU.ScreenMode = static_cast<uint8_t>(mode); }

    // Tile data: pixels[y][x] colour indices encoded as bit planes at the VRAM byte address.
    static void PutTile(int bitsPerPixel, uint32_t byteAddress, const uint8_t pixels[8][8])
    {
        uint8_t* vram = MemoryMap.VideoRam;
        for (int plane = 0; plane < bitsPerPixel; plane++) {
            for (int y = 0; y < 8; y++) {
                uint8_t bits = 0;
                for (int x = 0; x < 8; x++) {
                    if ((pixels[y][x] >> plane) & 1) bits |= 0x80 >> x;
                }
                vram[(byteAddress + (plane >> 1) * 16 + y * 2 + (plane & 1)) & 0xFFFF] = bits;
            }
        }
        ForgetTiles();
    }
    // A tile of one colour index, optionally with another at one pixel.
    static void PutSolidTile(int bitsPerPixel, uint32_t byteAddress, uint8_t index, int markX = -1,
                             int markY = -1, uint8_t markIndex = 0)
    {
        uint8_t pixels[8][8];
        std::memset(pixels, index, sizeof pixels);
        if (markX >= 0) pixels[markY][markX] = markIndex;
        PutTile(bitsPerPixel, byteAddress, pixels);
    }
    // Tile-map entry (column, row) of the 32x32 screen at a VRAM byte address.
    static void PutMapEntry(uint32_t screenByteAddress, int column, int row, uint16_t word)
    {
        const uint32_t address = (screenByteAddress + (row * 32 + column) * 2) & 0xFFFF;
        MemoryMap.VideoRam[address] = word & 0xFF;
        MemoryMap.VideoRam[address + 1] = word >> 8;
    }
    // Every entry of a 32x32 screen.
    static void FillScreen(uint32_t screenByteAddress, uint16_t word)
    {
        for (int row = 0; row < 32; row++) {
            for (int column = 0; column < 32; column++)
                PutMapEntry(screenByteAddress, column, row, word);
        }
    }
    static void ForgetTiles()
    {
        for (int depth = 0; depth < TILE_DEPTHS; depth++)
            std::memset(TileCaches.Valid[depth], 0, TILE_FLAG_BYTES[depth]);
    }
    // Layer registers: map and tile data at VRAM byte addresses.
    static void Layer(int layer, uint32_t mapByteAddress, uint32_t charByteAddress, int mapShape = 0,
                      bool bigTiles = false)
    {
        PPU.Layers[layer].MapAddr = static_cast<uint16_t>(mapByteAddress / 2);
        PPU.Layers[layer].CharAddr = static_cast<uint16_t>(charByteAddress / 2);
        PPU.Layers[layer].MapShape = static_cast<uint16_t>(mapShape);
        PPU.Layers[layer].BigTiles = bigTiles;
    }
    static void Scroll(int layer, uint16_t x, uint16_t y)
    {
        PPU.Layers[layer].ScrollX = x;
        PPU.Layers[layer].ScrollY = y;
    }
    // One window: edges and which areas use it; `inverted` per area is the register's invert bit.
    static void Window1(int left, int right)
    {
        PPU.Win1Left = static_cast<uint8_t>(left), PPU.Win1Right = static_cast<uint8_t>(right);
    }
    static void Window2(int left, int right)
    {
        PPU.Win2Left = static_cast<uint8_t>(left), PPU.Win2Right = static_cast<uint8_t>(right);
    }
    static void UseWindow1(int area, bool inverted = false)
    {
        PPU.Win1Enable[area] = 1;
        PPU.Win1Outside[area] = !inverted;
    }
    static void UseWindow2(int area, bool inverted = false)
    {
        PPU.Win2Enable[area] = 1;
        PPU.Win2Outside[area] = !inverted;
    }

    // One frame of `lines` visible lines, as the main loop drives it with no register writes.
    static void DrawFrame(int lines = 224)
    {
        PPU.VisibleLines = static_cast<uint16_t>(lines);
        KorRebuildColours();
        KorStartFrame();
        for (int line = 0; line < lines; line++)
            KorCaptureLine(line);
        KorEndFrame();
    }
    // Starts a frame and captures lines [0, upTo) without ending it.
    static void BeginFrame(int upTo, int lines = 224)
    {
        PPU.VisibleLines = static_cast<uint16_t>(lines);
        KorRebuildColours();
        KorStartFrame();
        CaptureLines(0, upTo);
    }
    static void CaptureLines(int from, int to)
    {
        for (int line = from; line < to; line++)
            KorCaptureLine(line);
    }
    // What a register write that the renderer reads does first.
    static void FlushAsRegistersDo()
    {
        if (Render.LinesDone != Render.LineReached) KorFlushScanlines();
    }
};
