// Placeholder: the freeze-file writer and loader (saved positions) are filled in by a later task.
#pragma once

// Writes the whole machine to a freeze file. Returns 1 when the file could be created, else 0.
int KorSavePosition(const char* path);
// Restores the machine from a freeze file (current, old or foreign layout). Returns 1 on success.
int KorLoadPosition(const char* path);
