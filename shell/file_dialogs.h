// What the three file dialogs are: their titles, filters and name limits, how a file name matches a
// filter, and how a typed name becomes the path handed on. The window layer draws them.
#pragma once
#include <string>

#include "shell/shell_hooks.h"

struct FileFilter {
    const char* Description;
    const char* Pattern; // "*.ext", several joined by ';', or "*.*" for every file
};

struct FileDialogModel {
    const char* Title;
    const FileFilter* Filters;
    int FilterCount;
    int PathBytes; // the longest path handed on, terminator included
};

const FileDialogModel& FileDialogFor(FileDialogKind kind);

// Without regard to case, as the handheld's file system compared names.
bool MatchesPattern(const std::string& fileName, const char* pattern);
// A typed name as a path: absolute names as typed, others inside `folder`; no ending is added.
std::string ResolveTypedName(const std::string& folder, const std::string& typed);
// The folder a dialog starts in: that of `cartridgePath` when it names a file in an existing folder,
// else `workingDirectory`.
std::string DialogStartFolder(const std::string& cartridgePath, const std::string& workingDirectory);
