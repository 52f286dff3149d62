// The S-DD1 decompression request log: every transfer the chip was asked to decompress and could
// not, once each, kept beside the cartridge as ".dat" (8-byte entries sorted by source address, no
// header). The file is read whole entries at a time, at most the log's capacity: a short, long or
// garbage file only changes which entries the log starts with. Saving replaces the file whole, and
// a failed save is tried again at the next one.
#include "core/coproc/sdd1_log.h"

#include <algorithm>
#include <string>

#include "core/memory/memory_map.h"
#include "core/persist/file_layer.h"
#include "core/persist/side_files.h"

namespace {

// Bytes 5 and 6 are left out of the comparison (they are 0 in our entries, anything in a file's).
constexpr uint64_t COMPARED_BYTES_MASK = 0xFF0000FFFFFFFFFFull;

uint64_t ComparedBytes(const Sdd1LogEntry& entry)
{
    uint64_t value = 0;
    for (uint32_t i = 0; i < SDD1_LOG_ENTRY_BYTES; i++)
        value |= static_cast<uint64_t>(entry.Bytes[i]) << (8 * i);
    return value & COMPARED_BYTES_MASK;
}

uint32_t SourceAddress(const Sdd1LogEntry& entry)
{
    return static_cast<uint32_t>(entry.Bytes[SDD1_LOG_BANK]) << 16 |
           static_cast<uint32_t>(entry.Bytes[SDD1_LOG_ADDRESS_HIGH]) << 8 | entry.Bytes[SDD1_LOG_ADDRESS_LOW];
}

} // namespace

void Sdd1LogRequest(const Sdd1LogEntry& entry)
{
    Sdd1StateRecord& s = Sdd1State;
    const uint64_t wanted = ComparedBytes(entry);
    for (uint32_t i = 0; i < s.LogEntryCount; i++)
        if (ComparedBytes(s.LogEntries[i]) == wanted) return;
    if (s.LogEntryCount >= SDD1_LOG_CAPACITY) return;
    s.LogEntries[s.LogEntryCount++] = entry;
}

void KorSdd1SaveLog()
{
    Sdd1StateRecord& s = Sdd1State;
    if (s.LogEntryCount == s.LogSavedEntryCount || MemoryMap.RomFileName.empty()) return;
    const uint32_t count = std::min(s.LogEntryCount, SDD1_LOG_CAPACITY);
    // Requests for one address keep the order they came in.
    std::stable_sort(s.LogEntries, s.LogEntries + count, [](const Sdd1LogEntry& a, const Sdd1LogEntry& b) {
        return SourceAddress(a) < SourceAddress(b);
    });
    const std::string path = BuildSiblingPath(".dat");
    if (ReplaceFileWhole(path.c_str(), s.LogEntries, count * SDD1_LOG_ENTRY_BYTES))
        s.LogSavedEntryCount = s.LogEntryCount;
}

void KorSdd1LoadLog()
{
    Sdd1StateRecord& s = Sdd1State;
    s.LogEntryCount = s.LogSavedEntryCount = 0;
    if (MemoryMap.RomFileName.empty()) return;
    const int slot = ppp_fopen(BuildSiblingPath(".dat").c_str(), "rb");
    if (!slot) return;
    const int read = ppp_fread(s.LogEntries, SDD1_LOG_ENTRY_BYTES, SDD1_LOG_CAPACITY, slot);
    ppp_fclose(slot);
    s.LogEntryCount = s.LogSavedEntryCount =
        static_cast<uint32_t>(std::clamp(read, 0, static_cast<int>(SDD1_LOG_CAPACITY)));
}
