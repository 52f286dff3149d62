// Import of the older freeze-file layout ("#!korold", versions 0-4): the same tagged blocks as
// today's files, but the record blocks are raw little-endian images of older records. Read only;
// this system never writes the layout.
#pragma once
#include "core/persist/freeze_stream.h"

constexpr char OLD_FREEZE_MAGIC[] = "#!korold";
constexpr int OLD_FREEZE_LAST_VERSION = 4;
constexpr int OLD_STATE_NOT_OLD_FILE = -1;
constexpr int OLD_STATE_NEWER_VERSION = -2;

// Reads an old-layout position from the stream and, when every block needed is there, replaces the
// machine with it. 1 on success; -1 when the magic does not match or a required block fails; -2
// for version 5 or later. A failure leaves the machine as it was (the blocks are read and checked
// before anything changes); the only message is the warning for another cartridge's file.
int KorReadOldState(FreezeInput& input);
