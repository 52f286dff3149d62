// The SDL2 + Dear ImGui window standing in for the handheld's window, command bar and message loop.
// Each pass of the loop takes at most one event, turns it into the shell's message and, while a game
// runs, emulates one frame, paced to the console's frame time (Tab held: unpaced). Idle or paused,
// the loop sleeps until the next event instead of spinning.
#include "shell/sdl/window_main.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/core.h"
#include "shell/commands.h"
#include "shell/core_binding.h"
#include "shell/dialog_models.h"
#include "shell/frame_pacer.h"
#include "shell/key_map.h"
#include "shell/run_state.h"
#include "shell/screen_output.h"
#include "shell/sdl/dialog_windows.h"
#include "shell/sdl/file_browser.h"
#include "shell/sdl/sdl_audio.h"
#include "shell/sdl/sdl_keys.h"
#include "shell/sdl/sdl_screen.h"
#include "shell/sdl/single_instance.h"
#include "shell/sdl/skin_picture.h"
#include "shell/settings_store.h"
#include "shell/shell_hooks.h"
#include "shell/skin_list.h"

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
int MouseX, MouseY; // window pixels, from the latest mouse event
FramePacerRecord Pacer;
// Menu commands and dialog answers wait until the ImGui frame that produced them has ended.
std::vector<int> PendingCommands;
struct PendingFile {
    FileDialogKind Kind;
    std::string Path;
};
std::vector<PendingFile> PendingFiles;
std::vector<pid_t> BrowserStarters;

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
        if (ImGui::MenuItem(entry.Text, nullptr, false, entry.Enabled))
            PendingCommands.push_back(entry.CommandId);
        return;
    }
    ImGui::PushID(item - MenuItems);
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
    // The back-end reads SDL's global mouse state, which pointer motion without raw device events
    // (remote desktops, synthetic input) leaves stale; the events' own positions are always right.
    if (MouseInWindow)
        ImGui::GetIO().MousePos = ImVec2(static_cast<float>(MouseX), static_cast<float>(MouseY));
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
}

bool ImGuiHasTheMouse()
{
    return DialogIsOpen() || (RunState != STATE_RUNNING && (ImGui::GetIO().WantCaptureMouse || FileBrowserOpen()));
}
bool ImGuiHasTheKeyboard()
{
    return RunState != STATE_RUNNING && (ImGui::GetIO().WantCaptureKeyboard || FileBrowserOpen());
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
        if (code >= 0 && !event.key.repeat && !ImGuiHasTheKeyboard()) OnKeyDown(code);
        break;
    }
    case SDL_KEYUP: {
        if (event.key.keysym.sym == SDLK_TAB) FastForward = false;
        const int code = VirtualKeyOf(event.key.keysym.sym);
        if (code >= 0) OnKeyUp(code); // releasing is always safe
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        MouseInWindow = true;
        MouseX = event.button.x;
        MouseY = event.button.y;
        if (event.button.button != SDL_BUTTON_LEFT || ImGuiHasTheMouse()) break;
        int x, y;
        WindowToCanvas(event.button.x, event.button.y, &x, &y);
        if (event.type == SDL_MOUSEBUTTONDOWN)
            OnLeftButtonDown(x, y);
        else
            OnLeftButtonUp(x, y);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which))
            SDL_GameControllerClose(pad);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const int code = ControllerKeyOf(static_cast<SDL_GameControllerButton>(event.cbutton.button));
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

void MessageLoop()
{
    while (AliveFlag) {
        SDL_Event event;
        bool taken;
        if ((RunState == STATE_RUNNING && !DialogIsOpen()) || RedrawPasses > 0) {
            taken = SDL_PollEvent(&event) != 0;
        } else {
            const uint64_t start = SDL_GetPerformanceCounter();
            taken = SDL_WaitEvent(&event) != 0;
            FrameTiming.WaitedCounts += SDL_GetPerformanceCounter() - start;
        }
        if (taken) HandleEvent(event);
        if (!AliveFlag) break;
        if (RunState == STATE_RUNNING && !DialogIsOpen()) {
            const uint64_t wait = PaceFrame(Pacer, SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency(),
                                            EmuSettings.FrameMicros, FastForward);
            if (wait) Sleep(wait);
            ShellCore.EmulateFrame();
        } else {
            Pacer.NextDeadline = 0;
            if (RedrawPasses > 0) {
                --RedrawPasses;
                DrawUi();
            }
        }
    }
}

bool CreateWindow()
{
    Window = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, CANVAS_WIDTH,
                              CANVAS_HEIGHT, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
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
    BindShellToCore();
    InstallCoreHooks();
    UseSdlWaveDevice();
}
} // namespace

int RunWindow(const char* romPath)
{
    BlockRaiseSignal();
    if (!TakeInstanceLock()) return 0; // the running copy comes to the front
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0 || !CreateWindow()) {
        ShowMessage("Wrenplayer failed to initialize");
        DestroyWindow();
        SDL_Quit();
        return 0;
    }
    RaiseEventType = SDL_RegisterEvents(1);
    StartRaiseListener(RaiseFromListener);
    LoadSettings();
    InstallPlatform();
    if (!InitCore(EmuSettings.Transparency, EmuSettings.SoundEmulation, EmuSettings.SixteenBitSound)) {
        ShowMessage("Wrenplayer needs more memory");
        StopRaiseListener();
        DestroyWindow();
        SDL_Quit();
        return 0;
    }
    // A controller plays without set-up; in landscape only the keyboard's arrows turn.
    AddControllerLayout(ActiveKeyMap);
    ChooseKeyMap(ShellSettings.Landscape != 0, ShellSettings.LandscapeLeft != 0);
    LoadSkinList();
    LoadSkinBitmap(SkinList.Skins[SkinList.CurrentSkin]);
    SDL_ShowWindow(Window);
    if (romPath) CompleteLoadRom(romPath);

    MessageLoop();

    StoreSettings();
    StopRaiseListener();
    KorStopCore();
    DestroyWindow();
    SDL_Quit();
    return 0;
}
