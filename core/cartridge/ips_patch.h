// IPS patches: the cartridge's ".ips" side file, applied to the image at every load.
#pragma once
#include <cstdint>

#include "core/memory/memory_map.h"

// Patches RomImage from the ".ips" file beside `imageFileName`. `headerRemoved` is 1 when a copier
// header was removed from the image (the patch's offsets then count it). The patch may grow the
// image or, through the value after "EOF", truncate it.
void ApplyIpsPatch(MemoryMapRecord& memory, const char* imageFileName, int headerRemoved, int32_t* imageSize);
// Reads a 2- or 3-byte big-endian number from a file-layer slot; -1 as soon as a byte is missing.
int32_t ReadBigEndian(int slot, int byteCount);
