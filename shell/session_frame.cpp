// The session's frame-skip rule and the height of the game picture, the same for every front end.
#include "core/picture/render_state.h"
#include "shell/session.h"

void DecideFrameSkip(bool autoSkip, uint32_t frameSkip, double elapsedSeconds, uint32_t& drawThisFrame,
                     uint32_t& framesSkipped)
{
    // The fast branch also resets the count, so when frames slow down the fixed rule counts
    // afresh.
    if (autoSkip && elapsedSeconds < AUTO_SKIP_FAST_SECONDS) {
        drawThisFrame = 1;
        framesSkipped = 0;
    } else if (framesSkipped < frameSkip) {
        drawThisFrame = 0;
        framesSkipped += 1;
    } else {
        drawThisFrame = 1;
        framesSkipped = 0;
    }
}

void ApplyFrameSkip(bool autoSkip, uint32_t frameSkip, double elapsedSeconds)
{
    DecideFrameSkip(autoSkip, frameSkip, elapsedSeconds, Render.DrawThisFrame, Render.FramesSkipped);
}

void DrawNextFrame()
{
    Render.DrawThisFrame = 1;
    Render.FramesSkipped = 0;
}

int PictureLinesOf(uint32_t outputHeight)
{
    // Any height other than 239 counts as 224, so an unset height of 0 gives 224.
    return outputHeight == PICTURE_LINES_OVERSCAN ? PICTURE_LINES_OVERSCAN : PICTURE_LINES_NORMAL;
}

int SessionPictureLines() { return PictureLinesOf(Render.OutputHeight); }
