#include "shell/play_features.h"

#include <malloc.h>

#include <deque>

#include "core/core.h"
#include "core/memory/memory_map.h"
#include "core/persist/freeze.h"
#include "core/persist/side_files.h"
#include "core/platform.h"
#include "core/sound/mixer.h"
#include "shell/cheat_book.h"
#include "shell/commands.h"
#include "shell/key_map.h"
#include "shell/movie_file.h"
#include "shell/run_state.h"
#include "shell/settings_store.h"
#include "shell/shell_hooks.h"

RewindRing Rewind(REWIND_BUDGET_BYTES);
bool RewindHeld;
MovieModeValue MovieMode = MOVIE_NONE;

namespace {
std::vector<uint8_t> StateBuffer;
// Controller 1's buttons of each frame in the ring (oldest first), so that a rewound frame shows
// the picture the buttons of its time gave.
std::deque<uint16_t> RewindPads;
uint16_t RewoundPad;
// The state the last rewind step went back to: play goes on from it when the key is let go.
std::vector<uint8_t> RewoundTo;
bool ResumeFromRewound;
MovieRecord Movie;
size_t MovieAt;
uint32_t (*PadReaderBeforeMovie)(int);

void Note(const std::string& text) { ShellPlatform.ShowNote(text.c_str()); }

bool HideFrame() { return true; }
void NoPump() {}
void NoSkipDecision() {}
void NoBatterySave() {}

// Frames that are not the real run's: no sound, no battery-RAM file, no frame-skip timing and,
// unless `shown`, no picture. The hooks come back as they were.
class QuietFrames {
  public:
    QuietFrames() : Kept(Platform)
    {
        Platform.AudioPump = NoPump;
        Platform.UpdateFrameSkip = NoSkipDecision;
        Platform.SaveBatteryRamNow = NoBatterySave;
        Platform.PresentFrame = HideFrame;
    }
    ~QuietFrames() { Platform = Kept; }
    void Run(bool shown)
    {
        Platform.PresentFrame = shown ? Kept.PresentFrame : HideFrame;
        if (shown) Platform.UpdateFrameSkip = Kept.UpdateFrameSkip;
        ShellCore.EmulateFrame();
        RewriteRamCheats();
    }
    const CoreHooks Kept;
};

uint16_t MoviePad(int pad) { return static_cast<uint16_t>(pad == 0 ? PadState : 0); }
uint32_t ReadRewoundPad(int pad) { return pad == 0 ? RewoundPad | PAD_CONNECTED : 0; }
uint32_t ReadMoviePad(int pad)
{
    if (pad != 0) return 0;
    return (MovieAt > 0 && MovieAt <= Movie.Frames.size() ? Movie.Frames[MovieAt - 1] : 0) | PAD_CONNECTED;
}

void EndPlayback()
{
    if (MovieMode == MOVIE_PLAYING && PadReaderBeforeMovie) Platform.ReadPad = PadReaderBeforeMovie;
    MovieMode = MOVIE_NONE;
}

// The frame the newest input gives `frames` frames on: the real frame runs unseen (with its sound),
// its state is kept, the frames ahead run silently with only the last one shown, then the machine
// goes back to the real frame's end.
void RunAhead(uint32_t frames)
{
    {
        QuietFrames quiet;
        Platform.AudioPump = quiet.Kept.AudioPump;
        Platform.SaveBatteryRamNow = quiet.Kept.SaveBatteryRamNow;
        quiet.Run(false);
    }
    if (!CaptureState(StateBuffer)) return;
    {
        QuietFrames quiet;
        for (uint32_t i = 1; i <= frames; ++i)
            quiet.Run(i == frames);
    }
    RestoreState(StateBuffer);
}

void StepBack()
{
    if (MovieMode != MOVIE_NONE) return;
    if (!Rewind.Pop(RewoundTo)) {
        // The oldest state kept has been reached: the picture stays.
        return;
    }
    RewoundPad = 0;
    if (!RewindPads.empty()) {
        RewoundPad = RewindPads.back();
        RewindPads.pop_back();
    }
    if (!RestoreState(RewoundTo)) return;
    ResumeFromRewound = true;
    QuietFrames quiet;
    Platform.ReadPad = ReadRewoundPad;
    quiet.Run(true);
}
} // namespace

void ClearRewind()
{
    Rewind.Clear();
    RewindPads.clear();
}

namespace {
// A state load stages every block in fresh buffers of 64-128 KB; with the C library's defaults each
// frame of run-ahead or rewind would map them anew and give them back (hundreds of page faults a
// frame, most of the feature's cost). Kept in the heap instead, once the features are first used.
void KeepStateBuffersInTheHeap()
{
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 16 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)kept;
}
} // namespace

bool CaptureState(std::vector<uint8_t>& state)
{
    KeepStateBuffersInTheHeap();
    const int muted = MixerState.Muted;
    if (state.size() < 4096) state.resize(KorSavePositionToMemory(nullptr, 0));
    size_t bytes = KorSavePositionToMemory(state.data(), state.size());
    if (bytes == 0) {
        state.resize(KorSavePositionToMemory(nullptr, 0));
        bytes = KorSavePositionToMemory(state.data(), state.size());
    }
    MixerState.Muted = muted;
    state.resize(bytes);
    return bytes != 0;
}

bool RestoreState(const std::vector<uint8_t>& state)
{
    const int muted = MixerState.Muted;
    const int loaded = KorLoadPositionFromMemory(state.data(), state.size());
    MixerState.Muted = muted;
    return loaded == 1;
}

void PlayOneFrame()
{
    const bool rewinding = RewindHeld && ShellSettings.Rewind && MovieMode == MOVIE_NONE;
    if (rewinding) {
        StepBack();
        return;
    }
    if (ResumeFromRewound) {
        ResumeFromRewound = false;
        RestoreState(RewoundTo);
    }
    if (ShellSettings.Rewind && MovieMode == MOVIE_NONE && CaptureState(StateBuffer)) {
        Rewind.Push(StateBuffer);
        RewindPads.push_back(MoviePad(0));
        while (RewindPads.size() > Rewind.Count())
            RewindPads.pop_front();
    }
    if (MovieMode == MOVIE_RECORDING) Movie.Frames.push_back(MoviePad(0));
    if (MovieMode == MOVIE_PLAYING) {
        if (MovieAt >= Movie.Frames.size()) {
            EndPlayback();
            Note("Movie finished");
        } else {
            ++MovieAt;
        }
    }
    const uint32_t ahead = ShellSettings.RunAheadFrames;
    if (ahead == 0) {
        ShellCore.EmulateFrame();
        RewriteRamCheats();
    } else {
        RunAhead(ahead < RUN_AHEAD_MAX_FRAMES ? ahead : RUN_AHEAD_MAX_FRAMES);
    }
}

void AdvanceOneFrame()
{
    if (RunState != STATE_PAUSED) return;
    if (!ResumePlay()) return;
    PlayOneFrame();
    PausePlay();
}

bool OnPlayKey(int keyCode, bool down)
{
    if (keyCode < 0 || keyCode >= KEY_CODE_COUNT || (*CurrentKeyMap)[keyCode] != 0) return false;
    if (keyCode == static_cast<int>(ShellSettings.RewindKey)) {
        RewindHeld = down && RunState != STATE_IDLE;
        return true;
    }
    if (keyCode == static_cast<int>(ShellSettings.FrameAdvanceKey)) {
        if (down) AdvanceOneFrame();
        return true;
    }
    return false;
}

void OnGameLoaded()
{
    if (MovieMode == MOVIE_RECORDING) StopMovie();
    EndPlayback();
    ClearRewind();
    RewindHeld = false;
    ResumeFromRewound = false;
    if (GameName().empty()) {
        CheatBook.clear();
        DropAppliedCheats();
        return;
    }
    const std::vector<std::string> problems = LoadCheatBook();
    if (!problems.empty())
        Note("Cheat file: " + std::to_string(problems.size()) + " line(s) skipped (" + problems.front() +
             ")");
}

std::string MoviePath() { return BuildSiblingPath(".movie"); }

size_t MovieFrame() { return MovieMode == MOVIE_RECORDING ? Movie.Frames.size() : MovieAt; }

bool StartMovieRecording(bool fromPowerOn)
{
    if (RunState == STATE_IDLE) return false;
    if (MovieMode == MOVIE_RECORDING) StopMovie();
    EndPlayback();
    if (fromPowerOn) ShellCore.Reset();
    Movie = MovieRecord{};
    Movie.Cartridge = GameName();
    Movie.Checksum = static_cast<uint32_t>(MemoryMap.HeaderChecksum) & 0xFFFF;
    Movie.FromPowerOn = fromPowerOn;
    // The recording runs on from the state as the playback will load it, so that what a state does
    // not hold (the reset's own leftovers) cannot tell the two runs apart.
    if (!CaptureState(Movie.StartState) || !RestoreState(Movie.StartState)) return false;
    ClearRewind();
    MovieMode = MOVIE_RECORDING;
    return true;
}

std::string StopMovie()
{
    if (MovieMode == MOVIE_RECORDING) {
        MovieMode = MOVIE_NONE;
        return WriteMovieFile(MoviePath(), Movie)
                   ? "Movie saved (" + std::to_string(Movie.Frames.size()) + " frames)"
                   : "Movie not saved";
    }
    if (MovieMode == MOVIE_PLAYING) {
        EndPlayback();
        return "Movie stopped";
    }
    return "No movie";
}

bool StartMoviePlayback(const std::string& path, std::string& message)
{
    if (RunState == STATE_IDLE) {
        message = "No game is loaded";
        return false;
    }
    MovieRecord read;
    std::string error;
    if (!ReadMovieFile(path, read, error)) {
        message = "Movie not played: " + error;
        return false;
    }
    const uint32_t checksum = static_cast<uint32_t>(MemoryMap.HeaderChecksum) & 0xFFFF;
    if (read.Cartridge != GameName() || read.Checksum != checksum) {
        message = "This movie was recorded with \"" + read.Cartridge + "\", not with \"" + GameName() + "\"";
        return false;
    }
    if (MovieMode == MOVIE_RECORDING) StopMovie();
    EndPlayback();
    if (!RestoreState(read.StartState)) {
        message = "Movie not played: its starting state is damaged";
        return false;
    }
    Movie = std::move(read);
    MovieAt = 0;
    ClearRewind();
    ResumeFromRewound = false;
    PadReaderBeforeMovie = Platform.ReadPad;
    Platform.ReadPad = ReadMoviePad;
    MovieMode = MOVIE_PLAYING;
    message = "Playing movie";
    return true;
}

void OnMovieCommand(int command)
{
    std::string message;
    switch (command) {
    case CMD_MOVIE_RECORD_POWER_ON:
    case CMD_MOVIE_RECORD_HERE:
        if (RunState == STATE_IDLE) return;
        Note(StartMovieRecording(command == CMD_MOVIE_RECORD_POWER_ON) ? "Recording movie"
                                                                       : "Movie not started");
        break;
    case CMD_MOVIE_PLAY:
        StartMoviePlayback(MoviePath(), message);
        Note(message);
        break;
    case CMD_MOVIE_STOP: Note(StopMovie()); break;
    default: return;
    }
    // The menu was opened from the pause screen: play goes on with the movie.
    if (RunState == STATE_PAUSED && MovieMode != MOVIE_NONE) ResumePlay();
}
