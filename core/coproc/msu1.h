// The MSU-1 streaming unit: a data file read through a seekable port and CD-quality audio tracks
// streamed from files beside the cartridge, at $2000-$2007.
#pragma once
#include <cstdint>
#include <memory>

#include "core/coproc/cart_media.h"

// What a freeze file carries (the open files are found again by name).
struct Msu1Registers {
    uint32_t DataOffset;       // the next byte of the data port
    uint32_t SeekLatch;        // $2000-$2003 as written
    uint16_t Track;            // $2004/$2005
    uint8_t Volume;            // $2006
    uint8_t Playing, Repeat;   // $2007 bits 0 and 1
    uint8_t TrackMissing;      // the status's error bit
    uint32_t PositionFrames;   // within the track's samples (after its 8-byte header)
    uint32_t PositionFraction; // 16.16 part of a frame between PositionFrames and the next
};
extern Msu1Registers Msu1;

// Takes the data file (null: no MSU-1). True when the unit is present.
bool KorMsu1Open(std::unique_ptr<SideFileReader> dataFile);
void KorMsu1Close();
bool KorMsu1Present();
// Machine reset: the registers cleared, the track stopped.
void KorMsu1Reset();
uint8_t KorMsu1Read(uint16_t address);
void KorMsu1Write(uint8_t value, uint16_t address);
// After a load: opens the track named by Msu1.Track again and keeps the loaded position.
void KorMsu1Restore();
// Sound output stage: adds the playing track, resampled from 44100 Hz to `rate`, into `values`
// finished sample values at `out` (16-bit signed or 8-bit unsigned, stereo or mono interleaved).
void KorMsu1MixInto(uint8_t* out, int values, bool bits16, bool stereo, int32_t rate);
