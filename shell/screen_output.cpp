#include "shell/screen_output.h"

#include <cstring>

#include "core/picture/frame_buffer.h"
#include "core/picture/render_state.h"
#include "core/settings.h"
#include "shell/session.h"
#include "shell/settings_store.h"
#include "shell/shell_hooks.h"

ScreenSurfaceRecord ScreenSurface;
uint8_t ScanlineParity;
FrameTimingRecord FrameTiming;

namespace {
constexpr int SINGLE_WIDTH = 256;
constexpr int SINGLE_HEIGHT = 239;
constexpr int DOUBLE_WIDTH = 512;
constexpr int DOUBLE_HEIGHT = 478;
// The 2x surface is made 1024 rows high although only 478 are shown.
constexpr int DOUBLE_SURFACE_ROWS = 1024;
constexpr int SOURCE_PITCH_PIXELS = 256;

// One static store sized for the largest surface: play starts and resumes without allocating, so
// making the surface cannot fail. (The renderer takes the surface as its own pointer,
// KorSetRenderTarget, so where it lies does not matter.)
uint16_t SurfaceStorage[DOUBLE_WIDTH * DOUBLE_SURFACE_ROWS];

bool PlainMode() { return !EmuSettings.Display2xMode && !EmuSettings.DisplayScanline; }

// The renderer draws into the surface (plain mode).
bool RendererOnSurface;
} // namespace

int CreateScreenSurface()
{
    FreeScreenSurface();
    const bool twice = EmuSettings.Display2xMode != 0;
    const int width = twice ? DOUBLE_WIDTH : SINGLE_WIDTH;
    const int rows = twice ? DOUBLE_SURFACE_ROWS : SINGLE_HEIGHT;
    // Black to start with: the rows the 2x scan-line mode never writes stay black.
    std::memset(SurfaceStorage, 0, static_cast<size_t>(width) * rows * sizeof(uint16_t));
    ScreenSurface = {SurfaceStorage, width, -rows, static_cast<uint32_t>(width * 2)};
    AttachScreenSurface();
    return 1;
}

void AttachScreenSurface()
{
    if (!ScreenSurface.Pixels || !PlainMode()) return;
    ShellCore.SetRenderTarget(ScreenSurface.Pixels);
    RendererOnSurface = true;
}

int FreeScreenSurface()
{
    // The renderer must never be left drawing into a surface that is gone.
    if (RendererOnSurface) ShellCore.SetRenderTarget(nullptr);
    RendererOnSurface = false;
    ScreenSurface = {};
    return 1;
}

bool PresentFrame()
{
    uint16_t* surface = ScreenSurface.Pixels;
    if (surface) {
        const uint16_t* source = FrameBuffer;
        if (EmuSettings.Display2xMode) {
            // Every pixel becomes a 2 x 2 block, or a 2 x 1 pair on the even rows in scan-line mode
            // (the odd rows keep the surface's black).
            for (int row = 0; row < SINGLE_HEIGHT; ++row) {
                const uint16_t* in = source + row * SOURCE_PITCH_PIXELS;
                uint16_t* out = surface + 2 * row * DOUBLE_WIDTH;
                for (int column = 0; column < SINGLE_WIDTH; ++column)
                    out[2 * column] = out[2 * column + 1] = in[column];
                if (!EmuSettings.DisplayScanline) std::memcpy(out + DOUBLE_WIDTH, out, DOUBLE_WIDTH * 2);
            }
        } else if (EmuSettings.DisplayScanline) {
            // Half of the rows renewed per frame, the odd ones first.
            const int first = ScanlineParity == 0 ? 1 : 0;
            for (int row = first; row < SINGLE_HEIGHT; row += 2) {
                std::memcpy(surface + row * SINGLE_WIDTH, source + row * SOURCE_PITCH_PIXELS,
                            SINGLE_WIDTH * 2);
            }
            ScanlineParity ^= 1;
        }
    }
    BlitSurface();
    return true;
}

int GamePictureLines() { return SessionPictureLines(); }

const uint16_t* GamePicture() { return RendererOnSurface ? ScreenSurface.Pixels : FrameBuffer; }

void BlitSurface()
{
    // Only the lines the game displays: 224, or 239 in the overscan mode.
    const bool twice = EmuSettings.Display2xMode != 0;
    const int width = twice ? DOUBLE_WIDTH : SINGLE_WIDTH;
    const int height = twice ? 2 * GamePictureLines() : GamePictureLines();
    const int x = (CANVAS_WIDTH - width) / 2;
    const int y = CANVAS_HEIGHT - height > 0 ? (CANVAS_HEIGHT - height) / 2 : 0;
    ShellPlatform.Blit(ScreenSurface.Pixels, width, height, width * 2, x, y);
}

void UpdateFrameSkip()
{
    double elapsed = 0;
    if (ShellSettings.AutoSkip) {
        const uint64_t now = ShellPlatform.ReadCounter();
        // Waiting for the frame's time slot is not the frame's own work.
        const double work = static_cast<double>(now) - static_cast<double>(FrameTiming.PreviousCounter) -
                            static_cast<double>(FrameTiming.WaitedCounts);
        elapsed = FrameTiming.Frequency ? work / static_cast<double>(FrameTiming.Frequency) : 1e9;
        FrameTiming.PreviousCounter = now;
        FrameTiming.WaitedCounts = 0;
    }
    ApplyFrameSkip(ShellSettings.AutoSkip != 0, ShellSettings.FrameSkip, elapsed);
}
