// IPS patches: the cartridge's ".ips" side file, applied to the image at every load. The front end
// reads the file; the patch is applied from its bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/memory/memory_map.h"

// Patches RomImage from the bytes of an IPS file. `headerRemoved` is 1 when a copier header was
// removed from the image (the patch's offsets then count it). The patch may grow the image or,
// through the value after "EOF", truncate it.
void ApplyIpsPatch(MemoryMapRecord& memory, const uint8_t* patch, size_t patchBytes, int headerRemoved,
                   int32_t* imageSize);
