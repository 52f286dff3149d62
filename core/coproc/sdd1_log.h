// The S-DD1 request log shared between the DMA hook and the ".dat" file.
#pragma once
#include <cstdint>

#include "core/coproc/sdd1.h"

// Appends a request unless an identical one (bytes 0-4 and 7) is logged or the log is full.
void Sdd1LogRequest(const Sdd1LogEntry& entry);
