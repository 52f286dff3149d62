// Save states of the ZSNES emulator (version 0.6 layout): fixed-layout dumps of that program's
// variables, little-endian. The import reads the bytes it knows into the machine; everything else
// keeps its reset value.
#pragma once
#include <cstddef>
#include <cstdint>

// The file's first 26 bytes.
constexpr char ZSNES_STATE_MAGIC[] = "ZSNES Save State File V0.6";

// Where the parts of the file start (the cartridge-specific tails follow the sound parts when the
// state holds sound, else the video RAM).
constexpr uint32_t ZSNES_HEADER_BYTES = 64;
constexpr uint32_t ZSNES_IO_OFFSET = 72;
constexpr uint32_t ZSNES_WORK_RAM_OFFSET = 3091;
constexpr uint32_t ZSNES_VIDEO_RAM_OFFSET = 134163;
constexpr uint32_t ZSNES_SOUND_OFFSET = 199699; // sound RAM; only when header byte 36 is not 0
constexpr uint32_t ZSNES_SPC_REGS_OFFSET = 265251;
constexpr uint32_t ZSNES_DSP_OFFSET = 266623;
constexpr uint32_t ZSNES_SOUND_END = 266879;
constexpr uint32_t ZSNES_SUPERFX_TAIL_BYTES = 0x10000 + 0x10000 + 692;
constexpr uint32_t ZSNES_SA1_BLOCK_BYTES = 2741;

// Bytes a state must hold for the import to read every part it uses: depends on the header's sound
// byte and on the running cartridge (SuperFX and SA-1 states carry a tail).
uint32_t KorZsnesStateBytes(bool withSound, bool superFx, bool sa1);

// Imports a state from the file's bytes. Returns 1 when they are a complete ZSNES v0.6 state and
// the machine now holds it; 0 (machine untouched) when they are not in this layout or cut short.
int KorImportZsnesState(const uint8_t* bytes, size_t size);
