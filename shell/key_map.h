// Keys to SNES buttons: the 256-entry key maps, the button word of controller 1, the landscape
// quarter turn of the direction keys and the usual game-controller layout. Key codes are the
// handheld's virtual-key codes (0-255); the window layer turns its own keys into them.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/io/controllers.h" // the PAD_* bits of the button word

// Virtual-key codes the window layer produces.
enum : int {
    KEY_BACKSPACE = 0x08,
    KEY_TAB = 0x09,
    KEY_RETURN = 0x0D,
    KEY_SHIFT = 0x10,
    KEY_CONTROL = 0x11,
    KEY_ALT = 0x12,
    KEY_ESCAPE = 0x1B,
    KEY_SPACE = 0x20,
    KEY_LEFT = 0x25,
    KEY_UP = 0x26,
    KEY_RIGHT = 0x27,
    KEY_DOWN = 0x28,
    KEY_DIGIT_0 = 0x30,  // '0'-'9' are 0x30-0x39
    KEY_LETTER_A = 0x41, // 'A'-'Z' are 0x41-0x5A
    KEY_F1 = 0x70,       // F1-F12 are 0x70-0x7B
    KEY_CODE_COUNT = 256,
};

// Game-controller buttons arrive as key codes in 0xC1-0xDF, where the handheld had its application
// keys, so they bind like any key. The numbering follows the usual controller button order.
enum ControllerButton : int {
    PADBUTTON_SOUTH,
    PADBUTTON_EAST,
    PADBUTTON_WEST,
    PADBUTTON_NORTH,
    PADBUTTON_BACK,
    PADBUTTON_GUIDE,
    PADBUTTON_START,
    PADBUTTON_LEFT_STICK,
    PADBUTTON_RIGHT_STICK,
    PADBUTTON_LEFT_SHOULDER,
    PADBUTTON_RIGHT_SHOULDER,
    PADBUTTON_DPAD_UP,
    PADBUTTON_DPAD_DOWN,
    PADBUTTON_DPAD_LEFT,
    PADBUTTON_DPAD_RIGHT,
    PADBUTTON_MISC,
    PADBUTTON_PADDLE1,
    PADBUTTON_PADDLE2,
    PADBUTTON_PADDLE3,
    PADBUTTON_PADDLE4,
    PADBUTTON_TOUCHPAD,
    // The left stick pushed past its dead zone counts as four more buttons.
    PADBUTTON_STICK_UP,
    PADBUTTON_STICK_DOWN,
    PADBUTTON_STICK_LEFT,
    PADBUTTON_STICK_RIGHT,
    PADBUTTON_COUNT,
};
constexpr int CONTROLLER_KEY_FIRST = 0xC1;
constexpr int CONTROLLER_KEY_LAST = 0xDF;
static_assert(CONTROLLER_KEY_FIRST + PADBUTTON_COUNT - 1 <= CONTROLLER_KEY_LAST);
constexpr int ControllerKeyCode(ControllerButton button) { return CONTROLLER_KEY_FIRST + button; }

using KeyMap = std::array<uint32_t, KEY_CODE_COUNT>;

// The twelve SNES functions in the order the settings and the Buttons dialog walk them.
struct ButtonBinding {
    const char* SettingName; // the settings value holding its key
    uint32_t Bit;
    int BuiltInKey; // its key in DefaultKeyMap
};
constexpr int BUTTON_COUNT = 12;
extern const ButtonBinding ButtonBindings[BUTTON_COUNT];

extern KeyMap DefaultKeyMap;        // the built-in bindings, refilled at every settings load
extern KeyMap ActiveKeyMap;         // the user's bindings
extern KeyMap RotatedKeyMap;        // ActiveKeyMap with the directions turned, made once for landscape play
extern const KeyMap* CurrentKeyMap; // the map key messages read
// Button word of controller 1; changed only by key messages (and skin taps).
extern uint32_t PadState;

void FillDefaultKeyMap();
// The key bound to `bits`: the lowest code whose entry equals `bits` exactly, 0 when none.
int KeyBoundTo(const KeyMap& map, uint32_t bits);
// Copies ActiveKeyMap into RotatedKeyMap with the four direction keys turned a quarter.
void BuildRotatedKeyMap(bool landscapeLeft);
// Adds the usual controller layout to `map` where its codes are still unbound.
void AddControllerLayout(KeyMap& map);
// Start-up choice of the map in use: the rotated one for landscape play.
void ChooseKeyMap(bool landscape, bool landscapeLeft);

// The key bound to `bits` among the keyboard's codes (the controller's left out), 0 when none.
int KeyboardKeyBoundTo(const KeyMap& map, uint32_t bits);

// Controller buttons the player chose in the Buttons dialog, one per function (in ButtonBindings'
// order), as ControllerButton numbers; -1 keeps the usual layout's buttons for that function.
extern int PadBindings[BUTTON_COUNT];
// The chosen button of the function with `bit`, -1 when the usual layout serves it.
int CustomPadButtonOf(uint32_t bit);
// Chooses the controller key code `code` for the function with `bit` (taken from any other function).
void BindPadButton(uint32_t bit, int code);
// The controller part of `map`: the chosen buttons, then the usual layout for every function
// without a chosen button, where its code is still free.
void ApplyControllerBindings(KeyMap& map);
// The short name of a controller button ("South", "Start", ...).
const char* ControllerButtonName(int button);
// Settings names of the chosen buttons: "Pad " and the function's setting name ("Pad SNES A").
std::string PadSettingName(int binding);

// Key messages: codes outside 0-255 are not produced by the platform and are ignored.
void ShellKeyDown(int keyCode);
void ShellKeyUp(int keyCode);

// Core-facing: the button word of a controller (only the first is connected), and the pointer,
// which never has a position.
uint32_t KorReadPad(int pad);
bool KorReadPointer(int pad, int* x, int* y);
