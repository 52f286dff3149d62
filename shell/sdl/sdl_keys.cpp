/*
 * Translates SDL input into the shell's key codes. Keycodes are mapped by offsets within
 * contiguous runs plus a lookup table, and controller buttons through the numbering they share
 * with ControllerButton. The left stick's two axes become four held directions. UpdateStick keeps
 * that held state in the caller's StickState and reports only changes through the press callback,
 * with hysteresis so a stick near the threshold does not chatter.
 */
#include "shell/sdl/sdl_keys.h"

#include "shell/key_map.h"

namespace {
struct KeyPair {
    SDL_Keycode Key;
    int Code;
};
// Keys outside the letter, digit and function-key runs.
constexpr KeyPair OtherKeys[] = {
    {SDLK_BACKSPACE, KEY_BACKSPACE},
    {SDLK_TAB, KEY_TAB},
    {SDLK_RETURN, KEY_RETURN},
    {SDLK_KP_ENTER, KEY_RETURN},
    {SDLK_LSHIFT, KEY_SHIFT},
    {SDLK_RSHIFT, KEY_SHIFT},
    {SDLK_LCTRL, KEY_CONTROL},
    {SDLK_RCTRL, KEY_CONTROL},
    {SDLK_LALT, KEY_ALT},
    {SDLK_RALT, KEY_ALT},
    {SDLK_ESCAPE, KEY_ESCAPE},
    {SDLK_SPACE, KEY_SPACE},
    {SDLK_PAGEUP, 0x21},
    {SDLK_PAGEDOWN, 0x22},
    {SDLK_END, 0x23},
    {SDLK_HOME, 0x24},
    {SDLK_LEFT, KEY_LEFT},
    {SDLK_UP, KEY_UP},
    {SDLK_RIGHT, KEY_RIGHT},
    {SDLK_DOWN, KEY_DOWN},
    {SDLK_INSERT, 0x2D},
    {SDLK_DELETE, 0x2E},
    {SDLK_SEMICOLON, 0xBA},
    {SDLK_EQUALS, 0xBB},
    {SDLK_COMMA, 0xBC},
    {SDLK_MINUS, 0xBD},
    {SDLK_PERIOD, 0xBE},
    {SDLK_SLASH, 0xBF},
    {SDLK_BACKQUOTE, 0xC0},
    {SDLK_LEFTBRACKET, 0xDB},
    {SDLK_BACKSLASH, 0xDC},
    {SDLK_RIGHTBRACKET, 0xDD},
    {SDLK_QUOTE, 0xDE},
};

// A direction is pressed beyond 16000 from centre and released only once back within 8000. At
// -12000 a held up stays held, and an unheld one stays released.
constexpr int StickThreshold = 16000;
constexpr int StickRelease = 8000;
} // namespace

int VirtualKeyOf(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z) return KEY_LETTER_A + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return KEY_DIGIT_0 + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return KEY_F1 + (key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + (key - SDLK_KP_1); // numeric pad 1-9
    if (key == SDLK_KP_0) return 0x60;
    for (const KeyPair& pair : OtherKeys) {
        if (pair.Key == key) return pair.Code;
    }
    // -1 marks a key that is in none of the runs and not in OtherKeys.
    return -1;
}

int ControllerKeyOf(SDL_GameControllerButton button)
{
    // SDL numbers its buttons in the same usual order as ControllerButton.
    const int number = static_cast<int>(button);
    // Rejects SDL_CONTROLLER_BUTTON_INVALID (-1) and every button past the touchpad, which this
    // mapping does not cover.
    if (number < 0 || number >= SDL_CONTROLLER_BUTTON_MAX || number > PADBUTTON_TOUCHPAD) return -1;
    return ControllerKeyCode(static_cast<ControllerButton>(number));
}

void UpdateStick(StickState& stick, SDL_GameControllerAxis axis, int value,
                 void (*press)(int code, bool down))
{
    int negative, positive;
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
        negative = 2;
        positive = 3;
    } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
        // SDL's Y axis is negative upward, so its negative side maps to up, index 0.
        negative = 0;
        positive = 1;
    } else {
        return;
    }
    static constexpr ControllerButton Buttons[4] = {PADBUTTON_STICK_UP, PADBUTTON_STICK_DOWN,
                                                    PADBUTTON_STICK_LEFT, PADBUTTON_STICK_RIGHT};
    const auto set = [&](int direction, bool held) {
        // Unchanged directions are not reported, so a stream of axis events gives one press and
        // one release.
        if (stick.Held[direction] == held) return;
        stick.Held[direction] = held;
        press(ControllerKeyCode(Buttons[direction]), held);
    };
    const bool negativeHeld = stick.Held[negative] ? value < -StickRelease : value < -StickThreshold;
    const bool positiveHeld = stick.Held[positive] ? value > StickRelease : value > StickThreshold;
    set(negative, negativeHeld);
    set(positive, positiveHeld);
}

// These pin the shared numbering that ControllerKeyOf's cast relies on.
static_assert(static_cast<int>(SDL_CONTROLLER_BUTTON_A) == PADBUTTON_SOUTH);
static_assert(static_cast<int>(SDL_CONTROLLER_BUTTON_START) == PADBUTTON_START);
static_assert(static_cast<int>(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) == PADBUTTON_DPAD_RIGHT);
static_assert(static_cast<int>(SDL_CONTROLLER_BUTTON_TOUCHPAD) == PADBUTTON_TOUCHPAD);
