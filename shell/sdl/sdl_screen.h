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

// ShellPlatform.Blit: takes the picture and, while a game runs, shows it at once.
void ScreenBlit(const uint16_t* pixels, int width, int height, int pitchBytes, int x, int y);
// Idle and paused: the white canvas with the start screen's picture or the pause snapshot, drawn
// before ImGui; then the texts, drawn into ImGui's background inside an ImGui frame.
void DrawScreenBackground();
void DrawScreenTexts();
// The font for the menu and the dialogs.
ImFont* UiFont();
// The canvas's small bold and normal fonts (the dialogs' headings and skin texts).
ImFont* SmallBoldFont();
ImFont* NormalFont();
