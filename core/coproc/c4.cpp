// The C4 command window.
//
// Hardware: the C4 maps 8 KB of registers and RAM at $6000-$7FFF of banks $00-$3F and $80-$BF;
// writing $7F4F starts a command.
//
// Simplifications: the window is plain memory in the register shadow (RegisterShadow[$6000-$7FFF]),
// and only three commands act: $00 with sub-command 0 hides sprites, $5C copies a test table, $89
// sets the identification bytes. The chip's arithmetic, scaling, rotation and line drawing are not
// emulated; every other write is stored and reads back unchanged.
#include "core/coproc/c4.h"

#include <cstring>

#include "core/memory/memory_map.h"

namespace {

constexpr int SPRITE_COUNT = 128;
constexpr int SPRITE_ENTRY_BYTES = 4;
// Vertical position just below the visible picture.
constexpr uint8_t HIDDEN_SPRITE_Y = 224;

// Copied to the start of the window by command $5C.
constexpr uint8_t TEST_TABLE[48] = {
    0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
    0xFF, 0xFF, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0xFF, 0x7F, 0x00, 0xFF, 0x7F,
    0xFF, 0x7F, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFE, 0x00, 0x01, 0x00, 0xFF, 0xFE, 0x00,
};

constexpr uint8_t IDENTIFICATION[3] = {0x36, 0x43, 0x05};

// The window is 8 KB; a word access at $7FFF reaches one byte past it and wraps to its start
// instead of leaving the register shadow.
uint8_t& WindowByte(uint32_t address) { return MemoryMap.RegisterShadow[0x6000 | (address & 0x1FFF)]; }

void HideSprites()
{
    for (int sprite = WindowByte(C4_FIRST_HIDDEN); sprite < SPRITE_COUNT; sprite++)
        WindowByte(C4_SPRITE_TABLE + SPRITE_ENTRY_BYTES * sprite + 1) = HIDDEN_SPRITE_Y;
}

void RunCommand(uint8_t command)
{
    switch (command) {
    case 0x00:
        if (WindowByte(C4_SUB_COMMAND) == 0) HideSprites();
        break;
    case 0x5C: std::memcpy(&WindowByte(C4_SPRITE_TABLE), TEST_TABLE, sizeof TEST_TABLE); break;
    case 0x89: std::memcpy(&WindowByte(C4_IDENTIFICATION), IDENTIFICATION, sizeof IDENTIFICATION); break;
    default: break;
    }
}

} // namespace

uint8_t KorC4Read(uint16_t address) { return WindowByte(address); }

void KorC4Write(uint8_t value, uint16_t address)
{
    WindowByte(address) = value;
    if (address == C4_COMMAND) RunCommand(value);
}
