// Names of the files that travel with a cartridge: its folder and base name with a fixed ending
// (".srm", ".ips", ".cht", ".dat", ".000"-".008"). Paths use "/" as the separator.
#pragma once
#include <string>

struct PathParts {
    std::string Directory; // "" for a bare file name, "/" for the root
    std::string BaseName;  // up to the last dot of the file name, not including it
    std::string Extension; // after that dot, or ""
};

// A dot inside a folder name does not start the extension.
PathParts SplitPath(const std::string& path);
// The side file of the cartridge at `romPath`: its folder, its base name and `suffix`.
std::string SiblingPathOf(const std::string& romPath, const char* suffix);
// The side file of the loaded cartridge (MemoryMap.RomFileName).
std::string BuildSiblingPath(const char* suffix);
// The text after the last "/", or the whole path when there is none.
std::string PathBaseName(const std::string& path);
