// Watched bytes: host bytes whose main-CPU writes wake an SA-1 that idles in a known wait loop (set
// by the game's wait-loop hint). The write-map blocks through which a byte or word write reaches one
// are MAP_WATCHED_RAM, so the host-pointer write path never compares; the bus calls the hook from
// the typed path, and the SA-1 answers it.
#pragma once
#include <cstdint>

struct BusWatchRecord {
    const uint8_t* Bytes[2]; // nullptr when unused
};
extern BusWatchRecord BusWatch;

inline bool KorIsWatchedByte(const uint8_t* p) { return p == BusWatch.Bytes[0] || p == BusWatch.Bytes[1]; }

// Marks the main write map afresh: a block whose write entry is its read entry (or already
// MAP_WATCHED_RAM) becomes MAP_WATCHED_RAM when it reaches a watched byte, else its read entry
// again. Runs after the bytes or the write map changed.
void KorApplyBusWatch();

// The hook: the main CPU wrote a watched byte.
void KorSA1Wake();
