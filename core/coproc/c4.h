// The C4's register window at $6000-$7FFF.
#pragma once
#include <cstdint>

// Window registers the emulated commands use.
constexpr uint16_t C4_SPRITE_TABLE = 0x6000;   // 4 bytes per sprite; byte 1 is the vertical position
constexpr uint16_t C4_FIRST_HIDDEN = 0x6626;   // sprites from this one on are moved off screen
constexpr uint16_t C4_SUB_COMMAND = 0x7F4D;    // sub-command of command $00
constexpr uint16_t C4_COMMAND = 0x7F4F;        // writing here runs a command
constexpr uint16_t C4_IDENTIFICATION = 0x7F80; // three bytes set by command $89

// Byte of the window for CPU address `address` (bank dropped). Costs no master cycles.
uint8_t KorC4Read(uint16_t address);
// Stores the byte; a write to the command register then runs the command.
void KorC4Write(uint8_t value, uint16_t address);
