// Reading a file through zlib's stream layer, as the loaders do: a gzip file comes back unpacked, a
// plain file as it is.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

// The file's bytes after the gzip layer; empty when it cannot be opened.
inline std::vector<uint8_t> ReadStream(const std::string& path)
{
    std::vector<uint8_t> out;
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) return out;
    uint8_t chunk[65536];
    int got;
    while ((got = gzread(in, chunk, sizeof chunk)) > 0)
        out.insert(out.end(), chunk, chunk + got);
    gzclose(in);
    return out;
}
