// The core's start-up and shut-down as the shell calls them, and the headers a platform needs.
#pragma once

#include "core/machine.h"
#include "core/platform.h"
#include "core/settings.h"

// After KorInitSettings: allocates the memory buffers, the sound core and the renderer.
// Returns 1 on success; on failure everything allocated is freed again.
int KorStartCore();
void KorStopCore();
