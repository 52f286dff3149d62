// Cheats: byte values forced into the 24-bit address space. The list is read from the cartridge's
// ".cht" file at every load and, when cheats are switched on, written into memory once.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int CHEAT_CAPACITY = 75;
constexpr int CHEAT_NAME_BYTES = 20;
// A ".cht" file is a run of these records with no header: flags, value, address (3 bytes, low
// first), saved byte, 2 unused bytes, name.
constexpr int CHEAT_RECORD_BYTES = 28;
constexpr uint8_t CHEAT_FLAG_DISABLED = 4;
constexpr uint8_t CHEAT_FLAG_SAVED_BYTE_VALID = 8;
constexpr uint32_t CHEAT_ADDRESS_MASK = 0xFFFFFF;

struct CheatEntry {
    uint32_t Address;  // SNES address, bank in bits 16-23
    uint8_t Value;     // the byte to force
    uint8_t SavedByte; // the byte found at the address before the cheat was first written
    uint8_t Enabled;
    uint8_t Saved;               // SavedByte holds the byte found before the cheat
    char Name[CHEAT_NAME_BYTES]; // as stored in the file, not necessarily zero-terminated
};

struct CheatListRecord {
    CheatEntry Entries[CHEAT_CAPACITY];
    int32_t Count;
};

extern CheatListRecord CheatList;

// One ".cht" record as an entry.
CheatEntry DecodeCheatRecord(const uint8_t (&record)[CHEAT_RECORD_BYTES]);

// Reads the cheat list from a ".cht" file's bytes (the front end reads the file). Records past the
// table's capacity and a trailing partial record are ignored.
void ReadCheatBytes(const uint8_t* file, size_t bytes);
// Writes every enabled cheat into memory, in table order, when cheats are switched on. The writes
// are part of the load, not of the running machine: the CPU's cycle count is left as it was.
void WriteAllCheats();
// Writes one entry of the list (an index outside the list does nothing).
void WriteCheat(int index);
// WriteCheat between frames (a front end adding a cheat while a game runs), with the CPU's timing
// left as it was, as at a load.
void WriteCheatBetweenFrames(int index);
