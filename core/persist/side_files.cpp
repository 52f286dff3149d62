/*
 * Splits "/"-separated paths into folder, base name and extension, and builds a cartridge's
 * side-file names from them. SiblingPathOf joins SplitPath's folder and base name with a suffix,
 * and BuildSiblingPath does so for the loaded cartridge.
 */
#include "core/persist/side_files.h"

#include "core/memory/memory_map.h"

PathParts SplitPath(const std::string& path)
{
    PathParts parts;
    const size_t separator = path.rfind('/');
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    // A separator at index 0, as in "/a.smc", leaves "/" rather than an empty folder.
    if (separator != std::string::npos) parts.Directory = separator == 0 ? "/" : path.substr(0, separator);
    const size_t dot = path.rfind('.');
    // For "dir.v2/game" the last dot precedes nameStart, so the extension stays empty.
    if (dot != std::string::npos && dot >= nameStart) {
        parts.BaseName = path.substr(nameStart, dot - nameStart);
        parts.Extension = path.substr(dot + 1);
    } else {
        parts.BaseName = path.substr(nameStart);
    }
    return parts;
}

std::string SiblingPathOf(const std::string& romPath, const char* suffix)
{
    const PathParts parts = SplitPath(romPath);
    std::string sibling = parts.Directory;
    // A bare file name stays in the working folder; the root folder gets no second separator.
    if (!sibling.empty() && sibling.back() != '/') sibling += '/';
    // For example, "games/mario.smc" with ".srm" gives "games/mario.srm".
    return sibling + parts.BaseName + suffix;
}

std::string BuildSiblingPath(const char* suffix) { return SiblingPathOf(MemoryMap.RomFileName, suffix); }

std::string PathBaseName(const std::string& path)
{
    const size_t separator = path.rfind('/');
    return separator == std::string::npos ? path : path.substr(separator + 1);
}
