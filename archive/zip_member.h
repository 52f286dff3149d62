// Reading one member of an open archive whole, with its CRC checked.
// Stored and deflated members go through minizip, which compares the CRC when the member is closed.
// minizip refuses to open the older methods 1 to 6 even for raw reading, so for those the member's
// compressed data is found from its central directory entry and local header, decoded by our own
// decoders, and the CRC-32 of the result is compared with the member's.
#pragma once
#include <cstdint>
#include <minizip/unzip.h>

#include "archive/zip_access.h"

enum MemberReadError : int32_t {
    MEMBER_NOT_OPENED = -1, // unknown method, encrypted, or headers that do not agree
    MEMBER_TOO_LARGE = -2,  // more bytes than the room left
    MEMBER_NOT_READ = -3,   // damaged data, short read or a CRC mismatch
};

// Reads the archive's current member into `output` (room for `capacity` bytes). Returns its size
// in bytes, or a MemberReadError.
int32_t ReadCurrentMember(unzFile archive, const ArchiveAccess& access, uint8_t* output, int32_t capacity);
