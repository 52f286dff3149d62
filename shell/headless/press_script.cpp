/*
 * Parses the controller-1 press script into frame ranges with button masks and answers which
 * buttons are held in a given frame. ParsePressScript splits the text on ',', then ParseEntry
 * splits each entry at its first ':' into a frame part and a '+'-separated button part. A failure
 * in any entry empties the whole list. PressScriptButtons ORs the masks of every entry whose range
 * holds the frame, so overlapping entries combine.
 */
#include "shell/headless/press_script.h"

#include <cctype>
#include <cstdlib>

#include "core/io/controllers.h"

namespace {

constexpr long MAX_FRAME = 100000000;

struct ButtonName {
    const char* Name;
    uint32_t Bit;
};

const ButtonName ButtonNames[] = {
    {"a", PAD_A},   {"b", PAD_B},       {"x", PAD_X},         {"y", PAD_Y},
    {"l", PAD_L},   {"r", PAD_R},       {"start", PAD_START}, {"select", PAD_SELECT},
    {"up", PAD_UP}, {"down", PAD_DOWN}, {"left", PAD_LEFT},   {"right", PAD_RIGHT},
};

// Keeps empty pieces: "a,,b" gives three parts and a trailing separator gives a final empty part,
// which then fails as an entry or as a button.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

bool ParseFrame(const std::string& text, int32_t& frame)
{
    // Digits only, at most 9 of them: no sign or spaces, so strtol cannot overflow a long and the
    // value is never negative; MAX_FRAME then refuses e.g. "999999999".
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > MAX_FRAME) return false;
    frame = static_cast<int32_t>(value);
    return true;
}

// Names match regardless of case: "Start" and "START" both give PAD_START.
bool ParseButton(std::string name, uint32_t& bit)
{
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const ButtonName& button : ButtonNames) {
        if (name == button.Name) {
            bit = button.Bit;
            return true;
        }
    }
    return false;
}

bool ParseEntry(const std::string& text, PressEntry& entry, std::string& error)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        error = "press script entry \"" + text + "\" needs FRAME:BUTTON";
        return false;
    }
    const std::string frames = text.substr(0, colon);
    // A lone frame N becomes the range N-N; with a dash, the text after the first dash is the last
    // frame, so "5-" and "5-3" fail, and so does "-5".
    const size_t dash = frames.find('-');
    const bool range = dash != std::string::npos;
    if (!ParseFrame(range ? frames.substr(0, dash) : frames, entry.FirstFrame) ||
        !ParseFrame(range ? frames.substr(dash + 1) : frames, entry.LastFrame) ||
        entry.LastFrame < entry.FirstFrame) {
        error = "press script entry \"" + text + "\" has a bad frame or frame range";
        return false;
    }
    entry.Buttons = 0;
    // A repeated button such as "200:a+a" is accepted; its bit is ORed in once.
    for (const std::string& name : Split(text.substr(colon + 1), '+')) {
        uint32_t bit = 0;
        if (!ParseButton(name, bit)) {
            error = "press script entry \"" + text + "\" has an unknown button \"" + name + "\"";
            return false;
        }
        entry.Buttons |= bit;
    }
    return true;
}

} // namespace

bool ParsePressScript(const std::string& text, PressScript& script, std::string& error)
{
    script.Entries.clear();
    if (text.empty()) return true;
    for (const std::string& part : Split(text, ',')) {
        // Value-initialised, so no field holds leftover data before ParseEntry fills it.
        PressEntry entry{};
        if (!ParseEntry(part, entry, error)) {
            script.Entries.clear();
            return false;
        }
        script.Entries.push_back(entry);
    }
    return true;
}

uint32_t PressScriptButtons(const PressScript& script, int32_t frame)
{
    uint32_t buttons = 0;
    for (const PressEntry& entry : script.Entries)
        if (frame >= entry.FirstFrame && frame <= entry.LastFrame) buttons |= entry.Buttons;
    return buttons;
}
