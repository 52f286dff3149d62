// Movies: controller 1's buttons of every frame, with the machine's state where the recording
// started (right after a power-on reset, or the position the player was at), so playing one back
// runs the very same frames. The file:
//   "WRENMOVIE 1\n"                  the format and its version
//   "Cartridge <name>\n"             the game's header name
//   "Checksum <hex>\n"               the header's checksum word
//   "Start power-on|position\n"
//   "State <bytes>\n"                the length of the starting state
//   "Frames <count>\n"
//   "\n"
//   the state (a freeze image), then two bytes a frame: the button word, low byte first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MovieRecord {
    std::string Cartridge;
    uint32_t Checksum = 0;
    bool FromPowerOn = true;
    std::vector<uint8_t> StartState;
    std::vector<uint16_t> Frames;
};

std::vector<uint8_t> EncodeMovie(const MovieRecord& movie);
// False with `error` set when the bytes are not a complete movie.
bool DecodeMovie(const std::vector<uint8_t>& bytes, MovieRecord& movie, std::string& error);
// Written whole to a temporary file, then renamed over `path`.
bool WriteMovieFile(const std::string& path, const MovieRecord& movie);
bool ReadMovieFile(const std::string& path, MovieRecord& movie, std::string& error);
