/*
 * Turns key messages into the controller-1 button word. Each KeyMap entry holds the PAD_* bits its
 * key code sets. ShellKeyDown ORs them into PadState and ShellKeyUp clears them, both reading the
 * map CurrentKeyMap points at: the user's map, or a copy with the directions turned for landscape
 * play. Controller buttons arrive as key codes from CONTROLLER_KEY_FIRST upward, so
 * ApplyControllerBindings merges the chosen buttons (PadBindings) and the usual layout into the
 * same map. KorReadPad gives PadState to the core as pad 0.
 */
#include "shell/key_map.h"

// Letter keys use raw virtual-key codes, 0x41-0x5A for 'A'-'Z'.
const ButtonBinding ButtonBindings[BUTTON_COUNT] = {
    {"SNES up", PAD_UP, KEY_UP},
    {"SNES down", PAD_DOWN, KEY_DOWN},
    {"SNES left", PAD_LEFT, KEY_LEFT},
    {"SNES right", PAD_RIGHT, KEY_RIGHT},
    {"SNES A", PAD_A, 0x58}, // X
    {"SNES B", PAD_B, 0x5A}, // Z
    {"SNES X", PAD_X, 0x41}, // A
    {"SNES Y", PAD_Y, 0x53}, // S
    {"SNES start", PAD_START, KEY_RETURN},
    {"SNES select", PAD_SELECT, KEY_BACKSPACE},
    {"SNES L", PAD_L, 0x57}, // W
    {"SNES R", PAD_R, 0x44}, // D
};

KeyMap DefaultKeyMap;
KeyMap ActiveKeyMap;
KeyMap RotatedKeyMap;
// Only ever points at one of the two global maps; it owns neither.
const KeyMap* CurrentKeyMap = &ActiveKeyMap;
uint32_t PadState;

namespace {
// The usual controller layout, buttons placed as on the SNES pad: the bottom face button is B,
// the right one A, the left one Y, the top one X.
struct ControllerBinding {
    ControllerButton Button;
    uint32_t Bits;
};
// D-pad and left stick set the same direction bits, so either one moves.
constexpr ControllerBinding UsualControllerLayout[] = {
    {PADBUTTON_SOUTH, PAD_B},           {PADBUTTON_EAST, PAD_A},           {PADBUTTON_WEST, PAD_Y},
    {PADBUTTON_NORTH, PAD_X},           {PADBUTTON_BACK, PAD_SELECT},      {PADBUTTON_START, PAD_START},
    {PADBUTTON_LEFT_SHOULDER, PAD_L},   {PADBUTTON_RIGHT_SHOULDER, PAD_R}, {PADBUTTON_DPAD_UP, PAD_UP},
    {PADBUTTON_DPAD_DOWN, PAD_DOWN},    {PADBUTTON_DPAD_LEFT, PAD_LEFT},   {PADBUTTON_DPAD_RIGHT, PAD_RIGHT},
    {PADBUTTON_STICK_UP, PAD_UP},       {PADBUTTON_STICK_DOWN, PAD_DOWN},  {PADBUTTON_STICK_LEFT, PAD_LEFT},
    {PADBUTTON_STICK_RIGHT, PAD_RIGHT},
};
} // namespace

void FillDefaultKeyMap()
{
    // Every code not in the table maps to 0, meaning no button.
    DefaultKeyMap.fill(0);
    for (const ButtonBinding& binding : ButtonBindings)
        DefaultKeyMap[binding.BuiltInKey] = binding.Bit;
}

int KeyBoundTo(const KeyMap& map, uint32_t bits)
{
    for (int code = 0; code < KEY_CODE_COUNT; ++code) {
        // The match is exact, so a key carrying combined bits does not count for one of them. A
        // result of 0 cannot be told apart from key code 0.
        if (map[code] == bits) return code;
    }
    return 0;
}

void BuildRotatedKeyMap(bool landscapeLeft)
{
    RotatedKeyMap = ActiveKeyMap;
    // Keys are found in ActiveKeyMap, not in the copy, so the four writes below do not disturb
    // each other's lookups.
    const int up = KeyBoundTo(ActiveKeyMap, PAD_UP);
    const int down = KeyBoundTo(ActiveKeyMap, PAD_DOWN);
    const int left = KeyBoundTo(ActiveKeyMap, PAD_LEFT);
    const int right = KeyBoundTo(ActiveKeyMap, PAD_RIGHT);
    // Turned a quarter to the left, the pad's up points right; turned right, it points left.
    RotatedKeyMap[up] = landscapeLeft ? PAD_RIGHT : PAD_LEFT;
    RotatedKeyMap[right] = landscapeLeft ? PAD_DOWN : PAD_UP;
    RotatedKeyMap[down] = landscapeLeft ? PAD_LEFT : PAD_RIGHT;
    RotatedKeyMap[left] = landscapeLeft ? PAD_UP : PAD_DOWN;
}

void AddControllerLayout(KeyMap& map)
{
    for (const ControllerBinding& binding : UsualControllerLayout) {
        uint32_t& entry = map[ControllerKeyCode(binding.Button)];
        // A nonzero entry is a user binding and is kept.
        if (entry == 0) entry = binding.Bits;
    }
}

void ChooseKeyMap(bool landscape, bool landscapeLeft)
{
    if (landscape) {
        BuildRotatedKeyMap(landscapeLeft);
        CurrentKeyMap = &RotatedKeyMap;
    } else {
        CurrentKeyMap = &ActiveKeyMap;
    }
}

void ShellKeyDown(int keyCode)
{
    if (keyCode < 0 || keyCode >= KEY_CODE_COUNT) return;
    // Several keys may carry the same bit; releasing any one of them clears it.
    PadState |= (*CurrentKeyMap)[keyCode];
}

void ShellKeyUp(int keyCode)
{
    if (keyCode < 0 || keyCode >= KEY_CODE_COUNT) return;
    PadState &= ~(*CurrentKeyMap)[keyCode];
}

// Pad 1 reads 0, without PAD_CONNECTED.
uint32_t KorReadPad(int pad) { return pad == 0 ? (PadState | PAD_CONNECTED) : 0; }

bool KorReadPointer(int, int*, int*) { return false; }

// All twelve start at -1, so the usual layout serves every function.
int PadBindings[BUTTON_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {
bool IsControllerCode(int code) { return code >= CONTROLLER_KEY_FIRST && code <= CONTROLLER_KEY_LAST; }

int BindingOf(uint32_t bit)
{
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        // Returns -1 unless `bit` equals one function's bit exactly.
        if (ButtonBindings[i].Bit == bit) return i;
    }
    return -1;
}

constexpr const char* ControllerButtonNames[PADBUTTON_COUNT] = {
    "South",    "East",       "West",       "North",       "Back",    "Guide",   "Start",
    "L-stick",  "R-stick",    "LB",         "RB",          "D-up",    "D-down",  "D-left",
    "D-right",  "Misc",       "Paddle1",    "Paddle2",     "Paddle3", "Paddle4", "Touch",
    "Stick-up", "Stick-down", "Stick-left", "Stick-right",
};
} // namespace

int KeyboardKeyBoundTo(const KeyMap& map, uint32_t bits)
{
    for (int code = 0; code < KEY_CODE_COUNT; ++code) {
        if (map[code] == bits && !IsControllerCode(code)) return code;
    }
    return 0;
}

int CustomPadButtonOf(uint32_t bit)
{
    const int binding = BindingOf(bit);
    return binding >= 0 ? PadBindings[binding] : -1;
}

void BindPadButton(uint32_t bit, int code)
{
    const int binding = BindingOf(bit);
    // The index is the offset from CONTROLLER_KEY_FIRST: 0xC1 is button 0 (South).
    if (binding < 0 || !IsControllerCode(code) || code - CONTROLLER_KEY_FIRST >= PADBUTTON_COUNT) return;
    const int button = code - CONTROLLER_KEY_FIRST;
    // Freeing the button from other functions keeps one button per function.
    for (int& other : PadBindings) {
        if (other == button) other = -1;
    }
    PadBindings[binding] = button;
}

void ApplyControllerBindings(KeyMap& map)
{
    // Controller codes are cleared first so that earlier choices do not linger. Keyboard entries
    // stay untouched.
    for (int code = CONTROLLER_KEY_FIRST; code <= CONTROLLER_KEY_LAST; ++code)
        map[code] = 0;
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        if (PadBindings[i] >= 0 && PadBindings[i] < PADBUTTON_COUNT)
            map[ControllerKeyCode(static_cast<ControllerButton>(PadBindings[i]))] = ButtonBindings[i].Bit;
    }
    for (const ControllerBinding& binding : UsualControllerLayout) {
        uint32_t& entry = map[ControllerKeyCode(binding.Button)];
        // Example: with North chosen for A, North sets PAD_A. The usual East→A is then skipped
        // because A has a choice, and North→X is skipped because North is taken, so X gets no
        // button.
        if (entry == 0 && CustomPadButtonOf(binding.Bits) < 0) entry = binding.Bits;
    }
}

const char* ControllerButtonName(int button)
{
    // Out-of-range numbers, -1 included, give "".
    return button >= 0 && button < PADBUTTON_COUNT ? ControllerButtonNames[button] : "";
}

// `binding` must be 0-11; it is used as an index without a check.
std::string PadSettingName(int binding) { return std::string("Pad ") + ButtonBindings[binding].SettingName; }
