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
