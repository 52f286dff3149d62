/*
 * Turns a MovieRecord into bytes and back, and reads or writes it as a whole file. EncodeMovie
 * writes the text header lines, a blank line, the starting state, then two bytes a frame.
 * DecodeMovie walks the header with NextLine, checks numbers with ReadNumber, and copies the body
 * only when its length matches the header exactly. ReadMovieFile loads the whole file and then
 * decodes it, while WriteMovieFile encodes and then replaces the file in one step.
 */
#include "shell/movie_file.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/persist/file_layer.h"

namespace {
constexpr char MAGIC_LINE[] = "WRENMOVIE 1";
// A movie's state and frames each stay far below this; a header asking for more is damaged.
constexpr uint64_t SIZE_LIMIT = uint64_t{1} << 30;

// The next header line (up to '\n') from `at`; false at the end of the bytes.
bool NextLine(const std::vector<uint8_t>& bytes, size_t& at, std::string& line)
{
    line.clear();
    while (at < bytes.size() && bytes[at] != '\n') {
        // A line over 4096 characters is refused, so a file with no newlines cannot grow the
        // string without limit.
        if (line.size() > 4096) return false;
        line += static_cast<char>(bytes[at++]);
    }
    // A last line with no '\n' counts as missing, so the header must close with the blank line and
    // nothing may end before it.
    if (at >= bytes.size()) return false;
    ++at;
    return true;
}

bool ReadNumber(const std::string& text, int base, uint64_t& number)
{
    // An empty text is refused because strtoull would stop at once on the terminator and pass as
    // 0.
    if (text.empty() || text.size() > 16) return false;
    char* end = nullptr;
    number = std::strtoull(text.c_str(), &end, base);
    // Trailing text such as "12x" fails the end check, and a sign is refused because strtoull
    // would wrap "-1" to a huge number.
    return end && *end == 0 && text[0] != '-' && text[0] != '+';
}
} // namespace

std::vector<uint8_t> EncodeMovie(const MovieRecord& movie)
{
    std::string name;
    for (const char c : movie.Cartridge)
        name += c == '\n' ? ' ' : c;
    char checksum[16];
    // The value is padded to four hex digits, e.g. 0x1A2 gives "01A2".
    std::snprintf(checksum, sizeof checksum, "%04X", movie.Checksum);
    const std::string header = std::string(MAGIC_LINE) + "\nCartridge " + name + "\nChecksum " + checksum +
                               "\nStart " + (movie.FromPowerOn ? "power-on" : "position") + "\nState " +
                               std::to_string(movie.StartState.size()) + "\nFrames " +
                               std::to_string(movie.Frames.size()) + "\n\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), movie.StartState.begin(), movie.StartState.end());
    for (const uint16_t word : movie.Frames) {
        // The low byte goes first, e.g. 0x8040 is stored as 0x40, 0x80.
        bytes.push_back(static_cast<uint8_t>(word));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return bytes;
}

bool DecodeMovie(const std::vector<uint8_t>& bytes, MovieRecord& movie, std::string& error)
{
    size_t at = 0;
    std::string line;
    if (!NextLine(bytes, at, line) || line != MAGIC_LINE) {
        error = "not a Wrenplayer movie";
        return false;
    }
    MovieRecord read;
    uint64_t stateBytes = 0, frameCount = 0;
    bool haveName = false, haveChecksum = false, haveStart = false, haveState = false, haveFrames = false;
    // Keys may come in any order, and a repeated key overwrites the earlier value.
    for (;;) {
        if (!NextLine(bytes, at, line)) {
            error = "the movie's header is cut short";
            return false;
        }
        if (line.empty()) break;
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        uint64_t number = 0;
        if (key == "Cartridge") {
            read.Cartridge = value;
            haveName = true;
        } else if (key == "Checksum" && ReadNumber(value, 16, number) && number <= 0xFFFF) {
            read.Checksum = static_cast<uint32_t>(number);
            haveChecksum = true;
        } else if (key == "Start" && (value == "power-on" || value == "position")) {
            read.FromPowerOn = value == "power-on";
            haveStart = true;
        } else if (key == "State" && ReadNumber(value, 10, number) && number < SIZE_LIMIT) {
            stateBytes = number;
            haveState = true;
        } else if (key == "Frames" && ReadNumber(value, 10, number) && number < SIZE_LIMIT) {
            frameCount = number;
            haveFrames = true;
        } else {
            error = "the movie's header line \"" + line.substr(0, 40) + "\" is not understood";
            return false;
        }
    }
    if (!haveName || !haveChecksum || !haveStart || !haveState || !haveFrames) {
        error = "the movie's header is incomplete";
        return false;
    }
    // Example: State 100 and Frames 3 need exactly 106 bytes after the blank line. Both limits
    // keep the sum from overflowing.
    if (bytes.size() - at != stateBytes + frameCount * 2) {
        error = "the movie's length does not match its header";
        return false;
    }
    read.StartState.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + stateBytes));
    at += stateBytes;
    read.Frames.resize(frameCount);
    for (uint64_t i = 0; i < frameCount; ++i, at += 2)
        read.Frames[i] = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
    // The caller's record changes only on success, so a failed decode leaves it as it was.
    movie = std::move(read);
    return true;
}

bool WriteMovieFile(const std::string& path, const MovieRecord& movie)
{
    const std::vector<uint8_t> bytes = EncodeMovie(movie);
    return ReplaceFileWhole(path.c_str(), bytes.data(), bytes.size()) == 1;
}

bool ReadMovieFile(const std::string& path, MovieRecord& movie, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "the movie file cannot be read";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // The size is capped before allocating, and a failed tellg gives a negative size.
    if (size < 0 || static_cast<uint64_t>(size) > 2 * SIZE_LIMIT) {
        error = "the movie file cannot be read";
        return false;
    }
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    // A short read sets the stream's fail state, so a truncated file is caught here.
    if (!in) {
        error = "the movie file cannot be read";
        return false;
    }
    return DecodeMovie(bytes, movie, error);
}
