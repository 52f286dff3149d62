/*
 * Remembers which paths failed on their last write. Each failure is reported every time it
 * happens, while a return to success is announced once.
 */
#include "shell/write_report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/persist/file_layer.h"
#include "shell/shell_hooks.h"

namespace {
// The files whose last save failed.
std::vector<std::string> FailingPaths;

std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // Without a slash the whole path is returned; notes show only the last component.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

std::string WriteFailureText(const std::string& path, int error)
{
    return "cannot write " + path + ": " + WriteFailureReason(error);
}

void ReportWriteResult(const std::string& path, bool written, int error)
{
    const auto failing = std::find(FailingPaths.begin(), FailingPaths.end(), path);
    if (written) {
        // A success stays silent unless the path was failing; erasing the path makes the next
        // success silent again.
        if (failing == FailingPaths.end()) return;
        FailingPaths.erase(failing);
        std::fprintf(stderr, "wrenplayer: wrote %s again\n", path.c_str());
        ShellPlatform.ShowNote(("Saved " + FileName(path) + " again").c_str());
        return;
    }
    // The path is stored once however many failures come in a row, but each failure still logs a
    // line and shows a note.
    if (failing == FailingPaths.end()) FailingPaths.push_back(path);
    std::fprintf(stderr, "wrenplayer: %s\n", WriteFailureText(path, error).c_str());
    ShellPlatform.ShowNote(("Not saved: " + FileName(path) + " (" + WriteFailureReason(error) + ")").c_str());
}
