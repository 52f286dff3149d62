// Edits of a valid file by a fuzz input, so that a target explores deep inside a format.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Edits `file` by the input read as 4-byte records: a 24-bit offset (taken modulo the file's size)
// and the byte to store there; with `cutFirst` the first record cuts the file at its offset instead.
inline void ApplyEdits(std::vector<uint8_t>& file, const uint8_t* data, size_t size, bool cutFirst)
{
    for (size_t at = 0; at + 4 <= size && !file.empty(); at += 4) {
        const size_t offset = (data[at] << 16 | data[at + 1] << 8 | data[at + 2]) % file.size();
        if (at == 0 && cutFirst) {
            file.resize(offset);
            return;
        }
        file[offset] = data[at + 3];
    }
}
