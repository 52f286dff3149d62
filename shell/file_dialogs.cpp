#include "shell/file_dialogs.h"

#include <cctype>
#include <cstring>
#include <sys/stat.h>

namespace {
const FileFilter RomFilters[] = {{"smc (*.smc)", "*.smc"}, {"zip (*.zip)", "*.zip"}, {"all (*.*)", "*.*"}};
const FileFilter StateFilters[] = {{"All (*.pss)", "*.pss"}};

const FileDialogModel Dialogs[] = {
    {"Open ROM", RomFilters, 3, 256},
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
    const int index = kind >= DIALOG_OPEN_ROM && kind <= DIALOG_SAVE_STATE ? kind : DIALOG_OPEN_ROM;
    return Dialogs[index];
}

bool MatchesPattern(const std::string& fileName, const char* pattern)
{
    if (std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0) return true;
    const std::string suffix = Lower(pattern[0] == '*' ? pattern + 1 : pattern);
    const std::string name = Lower(fileName);
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string ResolveTypedName(const std::string& folder, const std::string& typed)
{
    if (typed.empty() || typed[0] == '/') return typed;
    if (folder.empty()) return typed;
    return folder.back() == '/' ? folder + typed : folder + "/" + typed;
}

std::string DialogStartFolder(const std::string& cartridgePath, const std::string& workingDirectory)
{
    const size_t slash = cartridgePath.find_last_of('/');
    if (slash != std::string::npos) {
        std::string folder = slash == 0 ? "/" : cartridgePath.substr(0, slash);
        if (folder[0] != '/') folder = ResolveTypedName(workingDirectory, folder);
        if (IsFolder(folder)) return folder;
    }
    return workingDirectory; // no cartridge yet, or a bare name, which lies in the working directory
}
