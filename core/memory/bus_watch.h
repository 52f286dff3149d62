// Watched bytes: host bytes whose main-CPU writes wake an SA-1 that idles in a known wait loop (set
// by the game's wait-loop hint). The bus calls the hook; the SA-1 answers it.
#pragma once
#include <cstdint>

struct BusWatchRecord {
    const uint8_t* Bytes[2]; // nullptr when unused
};
extern BusWatchRecord BusWatch;

inline bool KorIsWatchedByte(const uint8_t* p) { return p == BusWatch.Bytes[0] || p == BusWatch.Bytes[1]; }

// The hook: the main CPU wrote a watched byte.
void KorSA1Wake();
