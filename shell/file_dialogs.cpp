/*
 * Supplies the fixed models of the three file dialogs and the path rules behind them.
 * FileDialogFor picks a model by kind. MatchesPattern tests a lowercased name against each
 * ';'-separated pattern as a suffix. ResolveTypedName places relative names inside a folder, and
 * DialogStartFolder prefers the loaded cartridge's folder when it exists on disk.
 */
#include "shell/file_dialogs.h"

#include <cctype>
#include <sys/stat.h>

namespace {
// The first filter shows every image the loader reads, split parts (name.1, name.2 ...) included.
const FileFilter RomFilters[] = {
    {"Cartridge images (*.sfc *.smc *.swc *.fig *.zip *.gz *.1)",
     "*.sfc;*.smc;*.swc;*.fig;*.zip;*.gz;*.1;*.2;*.3;*.4;*.5;*.6;*.7;*.8;*.9"},
    {"smc (*.smc)", "*.smc"},
    {"zip (*.zip)", "*.zip"},
    {"all (*.*)", "*.*"},
};
const FileFilter StateFilters[] = {{"All (*.pss)", "*.pss"}};

// Indexed directly by the kind value, so the rows must keep the order of FileDialogKind. The last
// field is the path limit, terminator included.
const FileDialogModel Dialogs[] = {
    {"Open ROM", RomFilters, 4, 256},
    {"Load State", StateFilters, 1, 260},
    {"Save State", StateFilters, 1, 260},
};

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

const FileDialogModel& FileDialogFor(FileDialogKind kind)
{
    // A kind outside the three dialogs falls back to Open ROM instead of reading past the array.
    const int index = kind >= DIALOG_OPEN_ROM && kind <= DIALOG_SAVE_STATE ? kind : DIALOG_OPEN_ROM;
    return Dialogs[index];
}

namespace {
bool MatchesOnePattern(const std::string& name, const std::string& pattern)
{
    if (pattern == "*.*" || pattern == "*") return true;
    // A leading '*' is dropped and the rest is compared as a lowercase suffix. For example,
    // "*.SFC" matches "game.sfc" and "*.1" matches "game.1".
    const std::string suffix = Lower(pattern[0] == '*' ? pattern.substr(1) : pattern);
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

bool MatchesPattern(const std::string& fileName, const char* pattern)
{
    const std::string name = Lower(fileName);
    const std::string patterns = pattern;
    // The loop runs while start <= size so the last piece is reached. Empty pieces from ";;" or a
    // trailing ';' are skipped by the end > start test.
    for (size_t start = 0; start <= patterns.size();) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        if (end > start && MatchesOnePattern(name, patterns.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

std::string ResolveTypedName(const std::string& folder, const std::string& typed)
{
    // An empty typed name comes back empty rather than as the folder.
    if (typed.empty() || typed[0] == '/') return typed;
    if (folder.empty()) return typed;
    return folder.back() == '/' ? folder + typed : folder + "/" + typed;
}

std::string DialogStartFolder(const std::string& cartridgePath, const std::string& workingDirectory)
{
    const size_t slash = cartridgePath.find_last_of('/');
    if (slash != std::string::npos) {
        // A path such as "/game.sfc" has its slash at 0 and yields the root folder.
        std::string folder = slash == 0 ? "/" : cartridgePath.substr(0, slash);
        // A relative cartridge folder is resolved against the working directory before its
        // existence is checked.
        if (folder[0] != '/') folder = ResolveTypedName(workingDirectory, folder);
        if (IsFolder(folder)) return folder;
    }
    return workingDirectory; // no cartridge yet, or a bare name, which lies in the working directory
}
