#include "shell/settings_file.h"

#include "core/persist/file_layer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string Trim(const std::string& text)
{
    size_t first = 0, last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t' || text[last - 1] == '\r'))
        --last;
    return text.substr(first, last - first);
}

std::optional<uint32_t> ParseNumber(const std::string& raw)
{
    const std::string text = Trim(raw);
    if (text.empty()) return std::nullopt;
    size_t pos = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        pos = 1;
    }
    int base = 10;
    if (text.size() > pos + 2 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    if (pos >= text.size()) return std::nullopt;
    uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    if (negative) {
        if (value > 0x80000000ull) return std::nullopt;
        return static_cast<uint32_t>(-static_cast<int64_t>(value));
    }
    return static_cast<uint32_t>(value);
}

bool MakeFolders(const std::string& folder)
{
    if (folder.empty()) return true;
    struct stat info;
    if (stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) return false;
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}
} // namespace

std::optional<std::string> SettingsFile::Find(const std::string& name) const
{
    for (auto line = Lines.rbegin(); line != Lines.rend(); ++line) {
        if (line->Value && line->Name == name) return line->Value;
    }
    return std::nullopt;
}

std::optional<uint32_t> SettingsFile::FindNumber(const std::string& name) const
{
    const std::optional<std::string> text = Find(name);
    if (!text) return std::nullopt;
    return ParseNumber(*text);
}

void SettingsFile::Set(const std::string& name, const std::string& value)
{
    bool found = false;
    for (Line& line : Lines) {
        if (line.Value && line.Name == name) {
            line.Value = value;
            found = true;
        }
    }
    if (!found) Lines.push_back({name, value});
}

std::string SettingsFilePath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    // The base-directory rules ignore a relative XDG_CONFIG_HOME.
    if (config && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home && home[0] ? home : ".") + "/.config";
    }
    return folder + "/wrenplayer/settings.ini";
}

SettingsFile ReadSettingsFile(const std::string& path)
{
    SettingsFile file;
    FILE* stream = std::fopen(path.c_str(), "rb");
    if (!stream) return file;
    // Only the head of a file larger than any we write is read: start-up stays quick and small
    // whatever the file holds, and the next store writes back what was kept.
    std::string text;
    char chunk[4096];
    size_t got;
    while (text.size() < SETTINGS_FILE_READ_BYTES &&
           (got = std::fread(chunk, 1, std::min(sizeof chunk, SETTINGS_FILE_READ_BYTES - text.size()),
                             stream)) > 0)
        text.append(chunk, got);
    std::fclose(stream);
    return ParseSettingsText(text.data(), text.size());
}

SettingsFile ParseSettingsText(const char* data, size_t bytes)
{
    SettingsFile file;
    const std::string_view text(data, std::min(bytes, SETTINGS_FILE_READ_BYTES));
    size_t start = 0;
    bool lastWasBlank = false;
    while (start < text.size() && file.Lines.size() < SETTINGS_FILE_LINES_KEPT) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        start = end + 1;
        // Every CR at the end goes: one kept would be the line's last on writing, and lost at the
        // next read, so the file would change at every load and store.
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A NUL would cut the line short when written back; such a line is not ours.
        if (line.find('\0') != std::string::npos) continue;
        // A run of blank lines is kept as one.
        const bool blank = line.empty();
        if (blank && lastWasBlank) continue;
        lastWasBlank = blank;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            file.Lines.push_back({line, std::nullopt});
        } else {
            file.Lines.push_back({Trim(line.substr(0, equals)), line.substr(equals + 1)});
        }
    }
    return file;
}

std::string SettingsFileText(const SettingsFile& file)
{
    // Written as it will be read: runs of blank lines as one, and no more lines or bytes than a
    // read keeps, so that reading what was written gives the same lines.
    std::string text;
    size_t lines = 0;
    bool lastWasBlank = false;
    for (const SettingsFile::Line& line : file.Lines) {
        const bool blank = line.Name.empty() && !line.Value;
        if (blank && lastWasBlank) continue;
        const size_t bytes = line.Name.size() + (line.Value ? 1 + line.Value->size() : 0) + 1;
        if (lines == SETTINGS_FILE_LINES_KEPT || text.size() + bytes > SETTINGS_FILE_READ_BYTES) break;
        lastWasBlank = blank;
        text += line.Name;
        if (line.Value) text += "=" + *line.Value;
        text += "\n";
        lines++;
    }
    return text;
}

bool WriteSettingsFile(const std::string& path, const SettingsFile& file)
{
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && !MakeFolders(path.substr(0, slash))) return false;

    const std::string text = SettingsFileText(file);
    std::string temporary;
    const int fd = OpenReplacement(path.c_str(), temporary, 0600);
    if (fd < 0) return false;
    size_t written = 0;
    errno = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (n == 0) {
            errno = ENOSPC;
            break;
        }
        written += static_cast<size_t>(n);
    }
    return FinishReplacement(fd, temporary, path.c_str(), written == text.size()) == 1;
}
