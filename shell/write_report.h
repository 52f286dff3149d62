// Tells the player when a file of theirs (battery RAM, settings) could not be written: a note over
// the picture and a line on standard error, each time a save point fails; and once when the file
// can be written again. The caller keeps trying at its next save point.
#pragma once
#include <string>

// `written`: whether the save of `path` succeeded; otherwise `error` is the errno that says why.
void ReportWriteResult(const std::string& path, bool written, int error);
// The message for a failed write: "cannot write PATH: REASON".
std::string WriteFailureText(const std::string& path, int error);
