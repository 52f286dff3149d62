// Scratch files for the fuzz targets: one private folder under /tmp per run, removed whole at exit.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

inline std::string ScratchFolderPath;

inline void RemoveScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(ScratchFolderPath, ignored);
}

// A new folder /tmp/wrenplayer-fuzz-<name>-XXXXXX, or "" when it cannot be made.
inline std::string MakeScratchFolder(const std::string& name)
{
    std::string pattern = "/tmp/wrenplayer-fuzz-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return "";
    ScratchFolderPath = pattern;
    std::atexit(RemoveScratchFolder);
    return pattern;
}

inline bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, file) == size; // an empty input has no data pointer
    return std::fclose(file) == 0 && ok;
}

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        uint8_t chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
        std::fclose(file);
    }
    return bytes;
}

// Edits `file` by the input read as 4-byte records: a 24-bit offset (taken modulo the file's size)
// and the byte to store there; with `cutFirst` the first record cuts the file at its offset instead.
inline void ApplyEdits(std::vector<uint8_t>& file, const uint8_t* data, size_t size, bool cutFirst)
{
    for (size_t at = 0; at + 4 <= size && !file.empty(); at += 4) {
        const size_t offset = (data[at] << 16 | data[at + 1] << 8 | data[at + 2]) % file.size();
        if (at == 0 && cutFirst) {
            file.resize(offset);
            return;
        }
        file[offset] = data[at + 3];
    }
}
