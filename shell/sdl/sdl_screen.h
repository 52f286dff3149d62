// The 640 x 480 canvas in the SDL window: its scaling to the window (whole-number factors where they
// fit, kept in shape and centred), the game picture's texture, and the start and pause screens.
#pragma once
#include <SDL.h>

#include <cstdint>

struct ImFont;

struct CanvasView {
    float Scale;
    float OffsetX, OffsetY; // window pixels
};
// The canvas placed in a window of the given size.
CanvasView CanvasViewFor(int windowWidth, int windowHeight);

bool ScreenInit(SDL_Window* window, SDL_Renderer* renderer);
void ScreenShutdown();
// Re-reads the window size; rebuilds the canvas fonts when the scale changed. Call between ImGui
// frames.
void UpdateCanvasView();
const CanvasView& CurrentCanvasView();
// Window pixels to canvas pixels (may lie outside the canvas).
void WindowToCanvas(int windowX, int windowY, int* canvasX, int* canvasY);

// ShellPlatform.Blit: takes the picture and, while a game runs, shows it at once, scaled by the
// largest whole factor that fits the window and centred on black (the canvas position is not used).
void ScreenBlit(const uint16_t* pixels, int width, int height, int pitchBytes, int x, int y);
// Idle: the white canvas with the start screen's picture; paused: the last game picture, dimmed,
// placed as in play. Drawn before ImGui; then the texts (and any note), inside an ImGui frame.
void DrawScreenBackground();
void DrawScreenTexts();
// ShellPlatform.ShowNote: a short message over the picture for about two seconds.
void ShowNote(const char* text);
// How long the note still shows (0: none), so an idle loop knows when to draw again.
Uint64 NoteMillisLeft();

// The font for the menu and the dialogs.
ImFont* UiFont();
// The canvas's small bold and normal fonts (the dialogs' headings and skin texts).
ImFont* SmallBoldFont();
ImFont* NormalFont();
