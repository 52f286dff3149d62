/*
 * Draws everything the SDL window shows: the game picture, the idle start screen, the dimmed pause
 * screen and a timed note. All state lives in this file's globals, filled in by ScreenInit, which
 * must run after the ImGui renderer back-end is set up because its first UpdateCanvasView builds
 * the fonts and their texture. While a game runs, ScreenBlit uploads each frame and draws and
 * presents it itself, opening an ImGui frame only when a note shows. Otherwise the caller runs
 * DrawScreenBackground before the ImGui draw data and DrawScreenTexts inside the ImGui frame.
 * Canvas fonts are rebuilt whenever the canvas scale changes.
 */
#include "shell/sdl/sdl_screen.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "shell/picture_fit.h"
#include "shell/run_state.h"
#include "shell/screen_output.h"
#include "shell/settings_store.h"
#include "shell/shell_hooks.h"

// Embedded BMP bytes, decoded once in ScreenInit.
extern const unsigned char SplashBmp[];
extern const size_t SplashBmpBytes;

namespace {
SDL_Window* Window;
SDL_Renderer* Renderer;
// Scale 1 at the window origin until UpdateCanvasView reads the real output size.
CanvasView View{1, 0, 0};
// The scale the canvas fonts were built at; 0 means they were never built, so BuildFonts has no
// font texture to destroy yet.
float FontScale;
SDL_Texture* PictureTexture; // the game picture, RGB565
int PictureWidth, PictureHeight;
int PictureX, PictureY;
bool PictureShown;
SDL_Texture* SplashTexture;
int SplashWidth, SplashHeight;
SDL_Texture* PauseTexture;
// The paused picture is shown at this brightness (of 255) under the menu and the pause text.
constexpr Uint8 PausedBrightness = 110;
// A note over the picture: its text and the tick it goes away at.
std::string NoteText;
// In SDL_GetTicks64 milliseconds.
Uint64 NoteUntil;
constexpr Uint64 NoteMillis = 2000;

// The start and pause screens' fonts: 12 and 10 point at 96 pixels per inch, with integer arithmetic.
struct CanvasFonts {
    // Always 15 px, whatever the canvas scale.
    ImFont* Ui;
    ImFont* LargeBold; // 16 px
    ImFont* Normal;    // 13 px, also the underlined link
    ImFont* SmallBold; // 13 px
};
CanvasFonts Fonts;
constexpr int PixelsPerInch = 96;
constexpr float UiFontPixels = 15.0f;
const char* const SansFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const BoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

bool FileExists(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (file) std::fclose(file);
    return file != nullptr;
}

ImFont* AddFont(const char* path, float pixels)
{
    ImGuiIO& io = ImGui::GetIO();
    if (FileExists(path)) {
        if (ImFont* font = io.Fonts->AddFontFromFileTTF(path, pixels)) return font;
    }
    ImFontConfig config;
    config.SizePixels = pixels;
    return io.Fonts->AddFontDefault(&config);
}

// The point sizes are turned into pixels in integer arithmetic before the scale is applied: 96 *
// 12 / 72 is 16 and 96 * 10 / 72 is 13. At scale 1.5 that gives floor(24) and floor(19.5) = 19 px.
void BuildFonts(float scale)
{
    ImGuiIO& io = ImGui::GetIO();
    // Clearing the atlas invalidates the old texture, so it is destroyed first; this must happen
    // between ImGui frames.
    if (FontScale != 0) ImGui_ImplSDLRenderer_DestroyFontsTexture();
    io.Fonts->Clear();
    Fonts.Ui = AddFont(SansFont, UiFontPixels);
    Fonts.LargeBold = AddFont(BoldFont, std::floor(PixelsPerInch * 12 / 72 * scale));
    Fonts.Normal = AddFont(SansFont, std::floor(PixelsPerInch * 10 / 72 * scale));
    Fonts.SmallBold = AddFont(BoldFont, std::floor(PixelsPerInch * 10 / 72 * scale));
    io.FontDefault = Fonts.Ui;
    FontScale = scale;
    ImGui_ImplSDLRenderer_CreateFontsTexture();
}

// Canvas rectangle to window pixels, rounded. With scale 2 and offset (60, 20), (10, 10, 5, 5)
// becomes (80, 40, 10, 10).
SDL_Rect CanvasRect(int x, int y, int width, int height)
{
    return SDL_Rect{static_cast<int>(std::lround(View.OffsetX + x * View.Scale)),
                    static_cast<int>(std::lround(View.OffsetY + y * View.Scale)),
                    static_cast<int>(std::lround(width * View.Scale)),
                    static_cast<int>(std::lround(height * View.Scale))};
}

// The window's drawing area in pixels.
void OutputSize(int* width, int* height)
{
    // If the renderer cannot report its output size, the window size is used instead.
    if (SDL_GetRendererOutputSize(Renderer, width, height) != 0) SDL_GetWindowSize(Window, width, height);
}

// The picture of `width` x `height` pixels where the scaling rule puts it, on black.
void DrawPicture(SDL_Texture* texture, const SDL_Rect* source, int width, int height)
{
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    int outWidth = 0, outHeight = 0;
    OutputSize(&outWidth, &outHeight);
    // FitPicture chooses the placement in the output; the pixel-aspect setting only switches its
    // aspect rule on or off.
    const PictureRect fit = FitPicture(outWidth, outHeight, width, height, ShellSettings.PixelAspect != 0);
    const SDL_Rect target{fit.X, fit.Y, fit.Width, fit.Height};
    // With a null texture SDL_RenderCopy fails and only the black clear remains.
    SDL_RenderCopy(Renderer, texture, source, &target);
}

bool NoteShown() { return !NoteText.empty() && SDL_GetTicks64() < NoteUntil; }

// The note in the picture's top left corner, on a dark box, inside an ImGui frame.
void AddNote()
{
    if (!NoteShown()) return;
    ImFont* font = Fonts.LargeBold;
    // A wrap width of 1e9 keeps the note on its own lines.
    const ImVec2 extent = font->CalcTextSizeA(font->FontSize, 1e9f, 0, NoteText.c_str());
    const float pad = font->FontSize / 2;
    ImDrawList* list = ImGui::GetForegroundDrawList();
    // The box leaves one pad of margin around the text. With a 16 px font, pad is 8: the box runs
    // from (8, 8) to (24 + w, 24 + h) and the text starts at (16, 16).
    list->AddRectFilled(ImVec2(pad, pad), ImVec2(3 * pad + extent.x, 3 * pad + extent.y),
                        IM_COL32(0, 0, 0, 170), pad / 2);
    list->AddText(font, font->FontSize, ImVec2(2 * pad, 2 * pad), IM_COL32(255, 255, 255, 255),
                  NoteText.c_str());
}

void DrawCanvasWhite()
{
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    // Everything outside the scaled canvas stays black.
    const SDL_Rect canvas = CanvasRect(0, 0, CANVAS_WIDTH, CANVAS_HEIGHT);
    SDL_SetRenderDrawColor(Renderer, 255, 255, 255, 255);
    SDL_RenderFillRect(Renderer, &canvas);
}

ImVec2 ToWindow(float x, float y)
{
    return ImVec2(View.OffsetX + x * View.Scale, View.OffsetY + y * View.Scale);
}

// Each line of `text` centred across the canvas, from the top of `band`.
void DrawCentredLines(ImFont* font, const char* text, const Band& band, ImU32 colour, bool underline)
{
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const float size = font->FontSize;
    float y = ToWindow(0, static_cast<float>(band.Top)).y;
    const char* line = text;
    // Splits at each newline; a final line without one ends the loop at the terminator.
    while (*line) {
        const char* end = line;
        while (*end && *end != '\n')
            ++end;
        const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, line, end);
        // Centred on the canvas's middle in window pixels, not on the window's.
        const float x = ToWindow(CANVAS_WIDTH / 2.0f, 0).x - extent.x / 2;
        list->AddText(font, size, ImVec2(std::floor(x), y), colour, line, end);
        if (underline) list->AddLine(ImVec2(x, y + extent.y), ImVec2(x + extent.x, y + extent.y), colour);
        y += extent.y;
        // Steps past the newline, or stays on the terminator so the loop stops.
        line = *end ? end + 1 : end;
    }
}
} // namespace

CanvasView CanvasViewFor(int windowWidth, int windowHeight)
{
    // For a 1400 x 1000 window and a 640 x 480 canvas, min(2.19, 2.08) is floored to 2, giving
    // offsets (60, 20). Windows smaller than the canvas keep a fractional scale, and a zero-sized
    // window falls back to 1.
    float scale = std::min(static_cast<float>(windowWidth) / CANVAS_WIDTH,
                           static_cast<float>(windowHeight) / CANVAS_HEIGHT);
    if (scale >= 1) scale = std::floor(scale);
    if (scale <= 0) scale = 1;
    return CanvasView{scale, std::floor((windowWidth - CANVAS_WIDTH * scale) / 2),
                      std::floor((windowHeight - CANVAS_HEIGHT * scale) / 2)};
}

bool ScreenInit(SDL_Window* window, SDL_Renderer* renderer)
{
    Window = window;
    Renderer = renderer;
    // Sized for the largest snapshot; only this texture's failure makes ScreenInit fail.
    PauseTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                     PAUSE_SNAPSHOT_WIDTH, PAUSE_SNAPSHOT_MAX_LINES);
    if (SDL_RWops* stream = SDL_RWFromConstMem(SplashBmp, static_cast<int>(SplashBmpBytes))) {
        // The 1 hands the stream to SDL_LoadBMP_RW to close. A splash that fails to load is just
        // not drawn.
        if (SDL_Surface* splash = SDL_LoadBMP_RW(stream, 1)) {
            SplashWidth = splash->w;
            SplashHeight = splash->h;
            SplashTexture = SDL_CreateTextureFromSurface(renderer, splash);
            SDL_FreeSurface(splash);
        }
    }
    // Needs Renderer set, since it reads the output size.
    UpdateCanvasView();
    return PauseTexture != nullptr;
}

void ScreenShutdown()
{
    for (SDL_Texture* texture : {PictureTexture, SplashTexture, PauseTexture}) {
        if (texture) SDL_DestroyTexture(texture);
    }
    PictureTexture = SplashTexture = PauseTexture = nullptr;
}

void UpdateCanvasView()
{
    int width = 0, height = 0;
    OutputSize(&width, &height);
    View = CanvasViewFor(width, height);
    // The canvas texts are rasterised at their shown size rather than stretched.
    if (View.Scale != FontScale) BuildFonts(View.Scale);
}

const CanvasView& CurrentCanvasView() { return View; }

// Flooring rather than truncating keeps points left of or above the canvas negative, instead of
// letting them round to 0.
void WindowToCanvas(int windowX, int windowY, int* canvasX, int* canvasY)
{
    *canvasX = static_cast<int>(std::floor((windowX - View.OffsetX) / View.Scale));
    *canvasY = static_cast<int>(std::floor((windowY - View.OffsetY) / View.Scale));
}

void ScreenBlit(const uint16_t* pixels, int width, int height, int pitchBytes, int x, int y)
{
    // The streaming texture is kept and only recreated when the frame size changes.
    if (!PictureTexture || PictureWidth != width || PictureHeight != height) {
        if (PictureTexture) SDL_DestroyTexture(PictureTexture);
        PictureTexture =
            SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
        PictureWidth = width;
        PictureHeight = height;
    }
    // Null pixels hide the picture but keep the texture for the next frame.
    PictureShown = pixels != nullptr && PictureTexture != nullptr;
    if (PictureShown) SDL_UpdateTexture(PictureTexture, nullptr, pixels, pitchBytes);
    PictureX = x;
    PictureY = y;
    if (RunState != STATE_RUNNING) return; // the pause screen is drawn next
    // The picture fills the window by the scaling rule rather than sitting at (x, y) of the canvas.
    DrawPicture(PictureShown ? PictureTexture : nullptr, nullptr, width, height);
    if (NoteShown()) {
        // Fonts must match the current scale before NewFrame starts the note's frame.
        UpdateCanvasView();
        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        AddNote();
        ImGui::Render();
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    }
    SDL_RenderPresent(Renderer);
}

void ShowNote(const char* text)
{
    NoteText = text ? text : "";
    // Each call replaces any earlier note and restarts the 2000 ms timer.
    NoteUntil = SDL_GetTicks64() + NoteMillis;
}

Uint64 NoteMillisLeft()
{
    const Uint64 now = SDL_GetTicks64();
    // The same test as NoteShown, so an expired or empty note gives 0.
    return !NoteText.empty() && now < NoteUntil ? NoteUntil - now : 0;
}

void DrawScreenBackground()
{
    if (RunState == STATE_PAUSED) {
        // The last game picture, dimmed, where play showed it.
        const int lines = PauseSnapshot ? PauseSnapshotLines : PICTURE_LINES_NORMAL;
        if (PauseSnapshot && PauseTexture) {
            const SDL_Rect rows{0, 0, PAUSE_SNAPSHOT_WIDTH, lines};
            // Only the snapshot's `lines` rows are uploaded, at 2 bytes per RGB565 pixel, and the
            // same rectangle serves as the source in DrawPicture.
            SDL_UpdateTexture(PauseTexture, &rows, PauseSnapshot, PAUSE_SNAPSHOT_WIDTH * 2);
            SDL_SetTextureColorMod(PauseTexture, PausedBrightness, PausedBrightness, PausedBrightness);
            DrawPicture(PauseTexture, &rows, PAUSE_SNAPSHOT_WIDTH, lines);
        } else {
            DrawPicture(nullptr, nullptr, PAUSE_SNAPSHOT_WIDTH, lines);
        }
        return;
    }
    DrawCanvasWhite();
    if (SplashTexture) {
        // The splash is placed by the start-screen layout in canvas coordinates, then scaled with
        // the canvas.
        const StartScreenLayout layout = LayOutStartScreen(CANVAS_WIDTH, CANVAS_HEIGHT);
        const SDL_Rect target = CanvasRect(layout.SplashX, layout.SplashY, SplashWidth, SplashHeight);
        SDL_RenderCopy(Renderer, SplashTexture, nullptr, &target);
    }
}

void DrawScreenTexts()
{
    // The note goes on the foreground list; the screen texts below go on the background list, so
    // menus and dialogs cover them.
    AddNote();
    const ImU32 blue = IM_COL32(0, 0, 255, 255);
    if (RunState == STATE_PAUSED) {
        ImFont* font = Fonts.SmallBold;
        const ImVec2 extent = font->CalcTextSizeA(font->FontSize, 1e9f, 0, PausedText);
        // The red pause text is centred on the canvas middle, floored to whole pixels.
        const ImVec2 centre = ToWindow(CANVAS_WIDTH / 2.0f, CANVAS_HEIGHT / 2.0f);
        ImGui::GetBackgroundDrawList()->AddText(
            font, font->FontSize,
            ImVec2(std::floor(centre.x - extent.x / 2), std::floor(centre.y - extent.y / 2)),
            IM_COL32(255, 0, 0, 255), PausedText);
    } else if (RunState == STATE_IDLE) {
        const StartScreenLayout layout = LayOutStartScreen(CANVAS_WIDTH, CANVAS_HEIGHT);
        DrawCentredLines(Fonts.LargeBold, VersionText, layout.Version, blue, false);
        DrawCentredLines(Fonts.Normal, BuildNoteText, layout.BuildNote, IM_COL32(0, 0, 0, 255), false);
        DrawCentredLines(Fonts.Normal, WebPageAddress, layout.Link, blue, true);
    }
}

ImFont* UiFont() { return Fonts.Ui; }
ImFont* SmallBoldFont() { return Fonts.SmallBold; }
ImFont* NormalFont() { return Fonts.Normal; }
