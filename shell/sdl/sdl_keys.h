// SDL's keys and game-controller buttons as the handheld's virtual-key codes.
#pragma once
#include <SDL.h>

// The virtual-key code of an SDL key, or -1 for a key the handheld had no code for.
int VirtualKeyOf(SDL_Keycode key);
// The key code of a controller button, or -1.
int ControllerKeyOf(SDL_GameControllerButton button);

// The left stick as four buttons: turns axis motion into key-down and key-up codes, with a little
// hysteresis so a stick resting at the edge of the dead zone does not chatter.
struct StickState {
    bool Held[4]; // up, down, left, right
};
// Calls `press(code, down)` for every stick direction that changes.
void UpdateStick(StickState& stick, SDL_GameControllerAxis axis, int value,
                 void (*press)(int code, bool down));
