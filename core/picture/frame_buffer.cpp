/*
 * Defines the main and sub screen pixel buffers and two depth buffers, each with an untouched
 * guard on both sides.
 */
#include "core/picture/frame_buffer.h"

alignas(64) uint16_t FrameBuffer[FRAME_PIXELS];
alignas(64) uint16_t SubScreenBuffer[FRAME_PIXELS];

namespace {
alignas(64) uint8_t DepthStorage[2][DEPTH_GUARD_BYTES + FRAME_PIXELS + DEPTH_GUARD_BYTES];
} // namespace

uint8_t* const MainDepthBuffer = DepthStorage[0] + DEPTH_GUARD_BYTES;
uint8_t* const SubDepthBuffer = DepthStorage[1] + DEPTH_GUARD_BYTES;
