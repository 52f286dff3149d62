// The headless controller script: "FRAME[-FRAME]:BUTTON[+BUTTON],..." holds buttons of controller 1
// down during the given frames (counted from 0, the first frame run), for example
// "60-70:start,200:a+b". Buttons: a b x y l r start select up down left right.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PressEntry {
    int32_t FirstFrame;
    int32_t LastFrame;
    uint32_t Buttons; // pad-word button bits
};

struct PressScript {
    std::vector<PressEntry> Entries;
};

// False with a message in `error` for an empty entry, a bad frame number or range, or an unknown
// button; `script` is then left empty. An empty text is an empty script.
bool ParsePressScript(const std::string& text, PressScript& script, std::string& error);
// The buttons held during `frame` (without the connected bit).
uint32_t PressScriptButtons(const PressScript& script, int32_t frame);
