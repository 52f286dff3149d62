// What a desktop player adds around the plain frame loop: rewind (a held key runs the game
// backwards from a ring of the states of past frames), run-ahead (each shown frame is the one the
// newest input produces some frames later; the machine then goes back to the real frame), frame
// advance while paused, movies (controller 1's buttons recorded frame by frame, played back from
// the recorded starting state) and the per-frame rewrite of RAM cheats. With every feature off a
// frame is the core's frame and nothing more.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/rewind_ring.h"

// The ring's byte budget: a minute of the demo takes well under it (see the README).
constexpr size_t REWIND_BUDGET_BYTES = 64u << 20;
constexpr uint32_t RUN_AHEAD_MAX_FRAMES = 3;
// Default keys: R rewinds while held, backslash advances a frame while paused.
constexpr int DEFAULT_REWIND_KEY = 0x52;
constexpr int DEFAULT_FRAME_ADVANCE_KEY = 0xDC;

extern RewindRing Rewind;
// The rewind key is down.
extern bool RewindHeld;

// Empties the ring (switched off, another game, a movie).
void ClearRewind();
// One frame of play as the window loop runs it.
void PlayOneFrame();
// While paused: one frame runs and the picture shows it; play stays paused.
void AdvanceOneFrame();
// A key went down or up; true when it was the rewind or the frame-advance key (not then a game
// button or another hotkey). A key bound to a game button stays the game's.
bool OnPlayKey(int keyCode, bool down);
// A cartridge was loaded (or failed to): the ring empties, a movie stops, the game's cheats load.
void OnGameLoaded();

// The machine's state as bytes (a freeze image), and back; the sound's mute state is kept.
bool CaptureState(std::vector<uint8_t>& state);
bool RestoreState(const std::vector<uint8_t>& state);

// Movies. The file is "<game>.movie" beside the cartridge.
enum MovieModeValue { MOVIE_NONE, MOVIE_RECORDING, MOVIE_PLAYING };
extern MovieModeValue MovieMode;
std::string MoviePath();
// Starts recording, after a reset (`fromPowerOn`) or from the current position.
bool StartMovieRecording(bool fromPowerOn);
// Stops recording (the file is written) or playback. Returns the note to show.
std::string StopMovie();
// Plays the movie at `path`; false with the reason in `message` (a cartridge that does not match
// is named), true with "Playing movie" there.
bool StartMoviePlayback(const std::string& path, std::string& message);
// The Movie menu's commands; other commands are ignored.
void OnMovieCommand(int command);
// Frames recorded or played so far.
size_t MovieFrame();
