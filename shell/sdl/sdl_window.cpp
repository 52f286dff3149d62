// The SDL2 + Dear ImGui window standing in for the handheld's window, command bar and message loop.
// Each pass of the loop handles every pending event (one per pass, as on the handheld, would let a
// burst of mouse or stick motion delay key presses by frames), turns each into the shell's message
// and, while a game runs, emulates one frame, paced to the console's frame time (Tab held: unpaced).
// Idle or paused, the loop sleeps until the next event instead of spinning.
#include "shell/sdl/window_main.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/core.h"
#include "core/persist/side_files.h"
#include "core/picture/frame_buffer.h"
#include "core/sound/sdsp.h"
#include "core/sound/smp_bus.h"
#include "shell/commands.h"
#include "shell/dialog_models.h"
#include "shell/frame_pacer.h"
#include "shell/hotkeys.h"
#include "shell/key_map.h"
#include "shell/picture_fit.h"
#include "shell/play_features.h"
#include "shell/run_state.h"
#include "shell/screen_output.h"
#include "shell/sdl/dialog_windows.h"
#include "shell/sdl/file_browser.h"
#include "shell/sdl/sdl_audio.h"
#include "shell/sdl/sdl_keys.h"
#include "shell/sdl/sdl_screen.h"
#include "shell/sdl/single_instance.h"
#include "shell/sdl/skin_picture.h"
#include "shell/session.h"
#include "shell/settings_store.h"
#include "shell/shell_hooks.h"
#include "shell/skin_list.h"
#include "shell/slot_picture.h"

namespace {
const char* const WindowTitle = "Wrenplayer";

SDL_Window* Window;
SDL_Renderer* Renderer;
Uint32 RaiseEventType;
bool MenuBarShown = true;
int RedrawPasses = 2; // idle/paused passes still to draw (ImGui settles over a pass or two)
bool FastForward;     // Tab held
StickState Stick;
bool MouseInWindow;
int MouseX, MouseY;    // window pixels, from the latest mouse event
unsigned MouseButtons; // buttons held, from the handled events: bit 0 left, 1 right, 2 middle (ImGui's order)
FramePacerRecord Pacer;
// Menu commands and dialog answers wait until the ImGui frame that produced them has ended.
std::vector<int> PendingCommands;
struct PendingFile {
    FileDialogKind Kind;
    std::string Path;
};
std::vector<PendingFile> PendingFiles;
std::vector<pid_t> BrowserStarters;
// Events of a pass from the first one that must wait for the next pass, in order: a release following
// its own press in that pass (the game and ImGui 1.86 read key and button states, not a queue), and a
// mouse button change sharing the pass with another pointer event. ImGui so draws a frame with the
// pointer where each button change happens, and whether ImGui or the game takes a click is decided
// from that frame, however bunched the events came.
std::vector<SDL_Event> HeldEvents;
// Events handled in one pass at most; the rest wait for the next pass.
constexpr size_t EventsPerPassLimit = 512;
// A recent game chosen from the menu (index), opened after the ImGui frame.
int PendingRecentGame = -1;

void ShowMessage(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "", text, Window);
}

// ShellPlatform.
void ShowMenuBar(bool shown)
{
    MenuBarShown = shown;
    RedrawPasses = 2;
}
void BringToFront()
{
    if (Window) SDL_RaiseWindow(Window);
}
void Repaint() { RedrawPasses = 2; }
uint64_t ReadCounter() { return SDL_GetPerformanceCounter(); }
uint64_t ReadFrequency() { return SDL_GetPerformanceFrequency(); }
void OpenWebPage()
{
    // Started without a shell; a failure to start is ignored.
    pid_t child;
    char program[] = "xdg-open";
    char* arguments[] = {program, const_cast<char*>(WebPageAddress), nullptr};
    if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) == 0)
        BrowserStarters.push_back(child);
}
// Collects the browser starters that have ended, without waiting for the others.
void ReapBrowserStarters()
{
    std::erase_if(BrowserStarters, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
}
void OpenFileDialog(FileDialogKind kind) { OpenFileBrowser(kind); }
void OpenOptionsDialog(int command)
{
    OpenDialogWindow(command);
    RedrawPasses = 2;
}
void CloseWindow()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void GameChanged()
{
    const std::string name = GameName();
    SDL_SetWindowTitle(Window, name.empty() ? WindowTitle : (name + " - " + WindowTitle).c_str());
}

// Fullscreen: the window, without its border, covers the screen it is on (window managers take such a
// window as fullscreen, and a bare X server without one shows it too, which SDL's own desktop
// fullscreen does not); leaving it gives the window its old place back.
SDL_Rect WindowedPlace;
bool CoveringScreen;

void ApplyFullscreen()
{
    RedrawPasses = 2;
    if (ShellSettings.Fullscreen && !CoveringScreen) {
        SDL_Rect screen;
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(Window)), &screen) != 0) return;
        SDL_GetWindowPosition(Window, &WindowedPlace.x, &WindowedPlace.y);
        SDL_GetWindowSize(Window, &WindowedPlace.w, &WindowedPlace.h);
        SDL_SetWindowBordered(Window, SDL_FALSE);
        SDL_SetWindowPosition(Window, screen.x, screen.y);
        SDL_SetWindowSize(Window, screen.w, screen.h);
        CoveringScreen = true;
    } else if (!ShellSettings.Fullscreen && CoveringScreen) {
        SDL_SetWindowBordered(Window, SDL_TRUE);
        SDL_SetWindowSize(Window, WindowedPlace.w, WindowedPlace.h);
        SDL_SetWindowPosition(Window, WindowedPlace.x, WindowedPlace.y);
        CoveringScreen = false;
    }
}

// Milliseconds an idle loop may sleep before a note on the screen runs out; 0: sleep until an event.
Uint64 MillisUntilWake() { return NoteMillisLeft(); }

void ToggleFullscreen()
{
    ShellSettings.Fullscreen = ShellSettings.Fullscreen ? 0 : 1;
    StoreValue("Fullscreen"); // kept at once: a Load ROM reads the settings file again
    ApplyFullscreen();
}

void ShowNoteAndRedraw(const char* text)
{
    ShowNote(text);
    RedrawPasses = 2;
}

void RaiseFromListener()
{
    SDL_Event event{};
    event.type = RaiseEventType;
    SDL_PushEvent(&event);
}

void PressFromStick(int code, bool down)
{
    if (down)
        OnKeyDown(code);
    else
        OnKeyUp(code);
}

void OnFileChosen(FileDialogKind kind, const std::string& path) { PendingFiles.push_back({kind, path}); }

void DrawMenu(const MenuItem*& item, const MenuItem* end);

// The slot of a Load or Save Position command, -1 for other commands.
int SlotOfCommand(int command)
{
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        if (command == LoadSlotCommands[slot] || command == SaveSlotCommands[slot]) return slot;
    }
    return -1;
}

// What a slot's menu entry shows, read again when its files change.
struct SlotShown {
    std::string Stamp; // the freeze file's and the picture's times, as read
    SlotPreview Preview;
    SDL_Texture* Texture = nullptr;
};
SlotShown SlotsShown[SLOT_COUNT];

std::string FileStamp(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return "-";
    return std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + "/" +
           std::to_string(info.st_size);
}

const SlotShown& ShownSlot(int slot)
{
    SlotShown& shown = SlotsShown[slot];
    const std::string stamp = GameName().empty() ? ""
                                                 : FileStamp(BuildSiblingPath(SlotSuffix(slot).c_str())) +
                                                       "|" + FileStamp(SlotPicturePath(slot));
    if (stamp == shown.Stamp) return shown;
    shown.Stamp = stamp;
    shown.Preview = stamp.empty() ? SlotPreview{} : ReadSlotPreview(slot);
    if (shown.Texture) SDL_DestroyTexture(shown.Texture);
    shown.Texture = nullptr;
    const SlotPreview& preview = shown.Preview;
    if (!preview.Rgba.empty()) {
        shown.Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                          preview.Width, preview.Height);
        if (shown.Texture) SDL_UpdateTexture(shown.Texture, nullptr, preview.Rgba.data(), preview.Width * 4);
    }
    return shown;
}

void ForgetShownSlots()
{
    for (SlotShown& shown : SlotsShown) {
        if (shown.Texture) SDL_DestroyTexture(shown.Texture);
        shown = SlotShown{};
    }
}

// "Slot #3  2026-12-14 03:55" or "Slot #3  (empty)"; the picture shows while the pointer is on it.
void DrawSlotEntry(const MenuItem& entry, int slot)
{
    const SlotShown& shown = ShownSlot(slot);
    const std::string label = std::string(entry.Text) + "  " +
                              (shown.Preview.Saved ? shown.Preview.SavedAt : std::string("(empty)"));
    ImGui::PushID(entry.CommandId);
    if (ImGui::MenuItem(label.c_str(), nullptr, false, entry.Enabled))
        PendingCommands.push_back(entry.CommandId);
    ImGui::PopID();
    if (ImGui::IsItemHovered() && shown.Preview.Saved) {
        ImGui::BeginTooltip();
        if (shown.Texture) {
            ImGui::Image(
                reinterpret_cast<ImTextureID>(shown.Texture),
                ImVec2(static_cast<float>(shown.Preview.Width), static_cast<float>(shown.Preview.Height)));
        } else {
            ImGui::TextUnformatted("(no picture)");
        }
        ImGui::TextUnformatted(shown.Preview.SavedAt.c_str());
        ImGui::EndTooltip();
    }
}

// The entries of one menu level, up to its end marker.
void DrawMenuLevel(const MenuItem*& item, const MenuItem* end)
{
    while (item < end && item->ItemKind != MenuItem::POPUP_END)
        DrawMenu(item, end);
    if (item < end) ++item;
}

void DrawMenu(const MenuItem*& item, const MenuItem* end)
{
    const MenuItem& entry = *item++;
    if (entry.ItemKind == MenuItem::COMMAND) {
        const int slot = SlotOfCommand(entry.CommandId);
        if (slot >= 0) {
            DrawSlotEntry(entry, slot);
            return;
        }
        if (ImGui::MenuItem(entry.Text, nullptr, false, entry.Enabled))
            PendingCommands.push_back(entry.CommandId);
        return;
    }
    ImGui::PushID(item - MenuItems);
    // Recent Games lists the last cartridges opened in place of its blank entry.
    if (std::strcmp(entry.Text, "Recent Games") == 0 && !RecentGames.empty()) {
        if (ImGui::BeginMenu(entry.Text, entry.Enabled)) {
            for (size_t i = 0; i < RecentGames.size(); ++i) {
                const std::string& path = RecentGames[i];
                const size_t slash = path.find_last_of('/');
                ImGui::PushID(static_cast<int>(i));
                if (ImGui::MenuItem(slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1))
                    PendingRecentGame = static_cast<int>(i);
                if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", path.c_str());
                ImGui::PopID();
            }
            ImGui::EndMenu();
        }
        while (item < end && item->ItemKind != MenuItem::POPUP_END)
            ++item;
        if (item < end) ++item;
        ImGui::PopID();
        return;
    }
    if (ImGui::BeginMenu(entry.Text, entry.Enabled)) {
        DrawMenuLevel(item, end);
        ImGui::EndMenu();
    } else {
        int depth = 1; // skip the closed popup's entries
        while (item < end && depth > 0) {
            if (item->ItemKind == MenuItem::POPUP) ++depth;
            if (item->ItemKind == MenuItem::POPUP_END) --depth;
            ++item;
        }
    }
    ImGui::PopID();
}

// One idle or paused picture: the canvas, the screen's texts, the menu bar and any dialog.
void DrawUi()
{
    ReapBrowserStarters();
    UpdateCanvasView();
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The back-end reads SDL's mouse state, which pointer motion without raw device events (remote
    // desktops, synthetic input) leaves stale and which already holds events not yet handled; the
    // handled events' own positions and buttons are always right.
    ImGuiIO& io = ImGui::GetIO();
    if (MouseInWindow) io.MousePos = ImVec2(static_cast<float>(MouseX), static_cast<float>(MouseY));
    for (int button = 0; button < 3; ++button)
        io.MouseDown[button] = (MouseButtons >> button & 1) != 0;
    ImGui::NewFrame();
    DrawScreenTexts();
    if (MenuBarShown && ImGui::BeginMainMenuBar()) {
        const MenuItem* item = MenuItems;
        const MenuItem* end = MenuItems + MenuItemCount;
        while (item < end)
            DrawMenu(item, end);
        ImGui::EndMainMenuBar();
    }
    DrawFileBrowser(OnFileChosen);
    DrawDialogWindows();
    ImGui::Render();
    DrawScreenBackground();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    SDL_RenderPresent(Renderer);

    for (const int command : std::vector<int>(std::move(PendingCommands)))
        OnCommand(command);
    PendingCommands.clear();
    for (const PendingFile& file : std::vector<PendingFile>(std::move(PendingFiles))) {
        switch (file.Kind) {
        case DIALOG_OPEN_ROM: CompleteLoadRom(file.Path); break;
        case DIALOG_LOAD_STATE: CompleteLoadState(file.Path); break;
        case DIALOG_SAVE_STATE: CompleteSaveState(file.Path); break;
        }
    }
    PendingFiles.clear();
    if (PendingRecentGame >= 0) {
        const int chosen = PendingRecentGame;
        PendingRecentGame = -1;
        OpenRecentGame(static_cast<size_t>(chosen));
    }
}

bool ImGuiHasTheMouse()
{
    return DialogIsOpen() ||
           (RunState != STATE_RUNNING && (ImGui::GetIO().WantCaptureMouse || FileBrowserOpen()));
}
bool ImGuiHasTheKeyboard()
{
    return RunState != STATE_RUNNING && (ImGui::GetIO().WantCaptureKeyboard || FileBrowserOpen());
}

// ImGui's index of an SDL mouse button, -1 for the others.
int ImGuiButtonBit(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

void HandleEvent(const SDL_Event& event)
{
    ImGui_ImplSDL2_ProcessEvent(&event);
    RedrawPasses = 2;
    switch (event.type) {
    case SDL_QUIT: OnDestroy(); break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) OnDestroy();
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) MouseInWindow = false;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) MouseButtons = 0; // no release comes then
        break;
    case SDL_MOUSEMOTION:
        MouseInWindow = true;
        MouseX = event.motion.x;
        MouseY = event.motion.y;
        break;
    case SDL_KEYDOWN: {
        const SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_q && (event.key.keysym.mod & KMOD_CTRL)) {
            OnCommand(CMD_QUIT); // the accelerator: not a key of the game
            break;
        }
        if (key == SDLK_TAB) FastForward = true;
        const int code = VirtualKeyOf(key);
        if (DialogIsOpen()) { // modal: keys go to the dialog, not the game
            if (code >= 0 && !event.key.repeat) DialogKeyDown(code);
            break;
        }
        if (event.key.repeat || ImGuiHasTheKeyboard()) break;
        // Alt+Enter, and F11 unless a game button has it, switch fullscreen.
        const bool altReturn = key == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT);
        if (altReturn || (key == SDLK_F11 && code >= 0 && (*CurrentKeyMap)[code] == 0)) {
            ToggleFullscreen();
            break;
        }
        if (code >= 0 && !(event.key.keysym.mod & KMOD_CTRL) && OnPlayKey(code, true)) {
            RedrawPasses = 2;
            break;
        }
        if (code >= 0 && OnHotkey(code, (event.key.keysym.mod & KMOD_CTRL) != 0)) {
            RedrawPasses = 2;
            break;
        }
        if (code >= 0) OnKeyDown(code);
        break;
    }
    case SDL_KEYUP: {
        if (event.key.keysym.sym == SDLK_TAB) FastForward = false;
        const int code = VirtualKeyOf(event.key.keysym.sym);
        if (code >= 0) OnPlayKey(code, false);
        if (code >= 0) OnKeyUp(code); // releasing is always safe
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        MouseInWindow = true;
        MouseX = event.button.x;
        MouseY = event.button.y;
        if (const int bit = ImGuiButtonBit(event.button.button); bit >= 0) {
            if (event.type == SDL_MOUSEBUTTONDOWN)
                MouseButtons |= 1u << bit;
            else
                MouseButtons &= ~(1u << bit);
        }
        if (event.button.button != SDL_BUTTON_LEFT || ImGuiHasTheMouse()) break;
        int x, y;
        WindowToCanvas(event.button.x, event.button.y, &x, &y);
        if (event.type == SDL_MOUSEBUTTONDOWN)
            OnLeftButtonDown(x, y);
        else
            OnLeftButtonUp(x, y);
        break;
    }
    case SDL_DROPFILE:
        // As Load ROM: the running game's battery RAM is saved before the new image loads.
        if (event.drop.file) {
            if (!DialogIsOpen()) OpenDroppedFile(event.drop.file);
            SDL_free(event.drop.file);
        }
        break;
    case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which))
            SDL_GameControllerClose(pad);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const int code = ControllerKeyOf(static_cast<SDL_GameControllerButton>(event.cbutton.button));
        // The Buttons dialog takes a controller button as it takes a key.
        if (DialogIsOpen()) {
            if (code >= 0 && event.type == SDL_CONTROLLERBUTTONDOWN) DialogKeyDown(code);
            break;
        }
        if (code >= 0) PressFromStick(code, event.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
        UpdateStick(Stick, static_cast<SDL_GameControllerAxis>(event.caxis.axis), event.caxis.value,
                    PressFromStick);
        break;
    default:
        if (event.type == RaiseEventType) BringToFront();
        break;
    }
}

// Ticks spent waiting count as time the frame did not work.
void Sleep(uint64_t ticks)
{
    const uint64_t start = SDL_GetPerformanceCounter();
    const uint64_t micros = ticks * 1000000 / SDL_GetPerformanceFrequency();
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
    FrameTiming.WaitedCounts += SDL_GetPerformanceCounter() - start;
}

// What identifies a press and its release: the key, the mouse button or the controller button.
int PressIdentity(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return 1 << 20 | event.key.keysym.scancode;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return 2 << 20 | event.button.button;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: return 3 << 20 | event.cbutton.button;
    default: return 0;
    }
}
bool IsRelease(const SDL_Event& event)
{
    return event.type == SDL_KEYUP || event.type == SDL_MOUSEBUTTONUP || event.type == SDL_CONTROLLERBUTTONUP;
}
bool IsMouseButton(const SDL_Event& event)
{
    return event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
}
bool IsPointer(const SDL_Event& event)
{
    return IsMouseButton(event) || event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEWHEEL;
}

// Every pending event of this pass, in order; `mayWait`: sleep until the first one comes (or until
// a note on the screen runs out).
void HandlePendingEvents(bool mayWait)
{
    std::vector<SDL_Event> pass = std::move(HeldEvents);
    HeldEvents.clear();
    SDL_Event event;
    if (pass.empty() && mayWait) {
        const uint64_t start = SDL_GetPerformanceCounter();
        const Uint64 wake = MillisUntilWake();
        const bool taken =
            wake ? SDL_WaitEventTimeout(&event, static_cast<int>(wake) + 1) != 0 : SDL_WaitEvent(&event) != 0;
        FrameTiming.WaitedCounts += SDL_GetPerformanceCounter() - start;
        if (taken) pass.push_back(event);
        if (wake) RedrawPasses = std::max(RedrawPasses, 1); // the note may just have gone
    }
    while (pass.size() < EventsPerPassLimit && SDL_PollEvent(&event))
        pass.push_back(event);
    std::vector<int> pressed;
    bool pointerSeen = false, buttonSeen = false;
    for (const SDL_Event& next : pass) {
        const int identity = PressIdentity(next);
        const bool releasesAPress =
            IsRelease(next) && std::find(pressed.begin(), pressed.end(), identity) != pressed.end();
        const bool pointerWaits = (IsMouseButton(next) && pointerSeen) || (IsPointer(next) && buttonSeen);
        if (!HeldEvents.empty() || releasesAPress || pointerWaits) {
            HeldEvents.push_back(next);
            continue;
        }
        if (identity && !IsRelease(next)) pressed.push_back(identity);
        pointerSeen = pointerSeen || IsPointer(next);
        buttonSeen = buttonSeen || IsMouseButton(next);
        if (AliveFlag) {
            HandleEvent(next);
        } else if (next.type == SDL_DROPFILE) {
            SDL_free(next.drop.file);
        }
    }
}

void MessageLoop()
{
    while (AliveFlag) {
        const bool playing = RunState == STATE_RUNNING && !DialogIsOpen();
        HandlePendingEvents(!playing && RedrawPasses == 0 && HeldEvents.empty());
        if (!AliveFlag) break;
        if (RunState == STATE_RUNNING && !DialogIsOpen()) {
            const uint64_t wait = PaceFrame(Pacer, SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency(),
                                            EmuSettings.FrameMicros, FastForward);
            if (wait) Sleep(wait);
            PlayOneFrame();
        } else {
            Pacer.NextDeadline = 0;
            QuietSdlAudio(); // a queue that drains now is not an underrun
            if (RedrawPasses > 0) {
                --RedrawPasses;
                DrawUi();
            }
        }
    }
}

// 3x the picture when the screen has room for it.
WindowSize OpeningSize()
{
    SDL_Rect usable{0, 0, OPENING_SCALE * FRAME_WIDTH, OPENING_SCALE * PICTURE_LINES_NORMAL};
    SDL_GetDisplayUsableBounds(0, &usable);
    return OpeningWindowSize(usable.w, usable.h, FRAME_WIDTH, PICTURE_LINES_NORMAL,
                             ShellSettings.PixelAspect != 0);
}

// SDL falls back to drawing off screen when no display answers (DISPLAY unset, or an X server that
// refused or dropped the connection): the program would then run on with a window no one can see.
bool ShowsWindows()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool hidden =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (!hidden || (asked && std::strstr(asked, driver))) return true;
    std::fprintf(stderr, "Wrenplayer: no display to open a window on (DISPLAY=%s)\n",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return false;
}

bool CreateWindow()
{
    const WindowSize size = OpeningSize();
    Window = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.Width,
                              size.Height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!Window) return false;
    Renderer = SDL_CreateRenderer(Window, -1, 0);
    if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
    if (!Renderer) return false;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    ImGui_ImplSDL2_InitForSDLRenderer(Window);
    ImGui_ImplSDLRenderer_Init(Renderer);
    SkinPicturesInit(Renderer);
    return ScreenInit(Window, Renderer);
}

void DestroyWindow()
{
    ForgetShownSlots();
    SkinPicturesShutdown();
    ScreenShutdown();
    if (ImGui::GetCurrentContext()) {
        ImGui_ImplSDLRenderer_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
    Renderer = nullptr;
    Window = nullptr;
}

void InstallPlatform()
{
    ShellPlatform.ShowMenuBar = ShowMenuBar;
    ShellPlatform.BringToFront = BringToFront;
    ShellPlatform.Blit = ScreenBlit;
    ShellPlatform.Repaint = Repaint;
    ShellPlatform.ReadCounter = ReadCounter;
    ShellPlatform.ReadFrequency = ReadFrequency;
    ShellPlatform.OpenWebPage = OpenWebPage;
    ShellPlatform.OpenFileDialog = OpenFileDialog;
    ShellPlatform.OpenOptionsDialog = OpenOptionsDialog;
    ShellPlatform.CloseWindow = CloseWindow;
    ShellPlatform.ShowNote = ShowNoteAndRedraw;
    ShellPlatform.GameChanged = GameChanged;
    InstallCoreHooks();
    UseSdlWaveDevice();
}
} // namespace

int RunWindow(const WindowOptions& options)
{
    OpenSession(options.HandheldDefaults ? DefaultTable::Handheld : DefaultTable::Desktop);
    // The handheld keeps the instruction-level SPC700 with its idle-loop sleeping.
    SpcBusCycles = !options.HandheldDefaults;
    KorSdspEnable(!options.HandheldDefaults); // the chip's DSP, else the block mixer
    BlockRaiseSignal();
    if (!TakeInstanceLock()) return 0; // the running copy comes to the front
    LoadSettings(Session.Defaults);    // the window's opening size follows the pixel-aspect choice
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0 || !ShowsWindows() ||
        !CreateWindow()) {
        ShowMessage("Wrenplayer failed to initialize");
        DestroyWindow();
        SDL_Quit();
        return 0;
    }
    RaiseEventType = SDL_RegisterEvents(1);
    StartRaiseListener(RaiseFromListener);
    InstallPlatform();
    if (!InitCore(EmuSettings.Transparency, EmuSettings.SoundEmulation, EmuSettings.SixteenBitSound,
                  Session.Defaults)) {
        ShowMessage("Wrenplayer needs more memory");
        StopRaiseListener();
        DestroyWindow();
        SDL_Quit();
        return 0;
    }
    // A controller plays without set-up; in landscape only the keyboard's arrows turn.
    ApplyControllerBindings(ActiveKeyMap);
    ChooseKeyMap(ShellSettings.Landscape != 0, ShellSettings.LandscapeLeft != 0);
    LoadSkinList();
    LoadSkinBitmap(SkinList.Skins[SkinList.CurrentSkin]);
    if (options.Fullscreen) {
        ShellSettings.Fullscreen = 1; // the core's start-up read the file again
        StoreValue("Fullscreen");
    }
    SDL_ShowWindow(Window);
    if (ShellSettings.Fullscreen) ApplyFullscreen();
    if (!options.RomPath.empty()) CompleteLoadRom(options.RomPath);

    MessageLoop();

    if (options.Verbose) PrintSdlAudioReport(stderr);
    StoreSettings();
    StopRaiseListener();
    KorStopCore();
    DestroyWindow();
    SDL_Quit();
    return 0;
}
