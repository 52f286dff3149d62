/*
 * Moves values between the settings records and the dialog models held in the global Dialogs.
 * OpenDialogForCommand maps a menu command to a template, reads EmuSettings and ShellSettings into
 * that dialog's model and records it as open. CloseDialog clears the mark, writes the model back
 * on OK, and stores settings after Display, Sound, System and Buttons whether OK or Cancel was
 * chosen. The Buttons and skin steps change ActiveKeyMap, ShellSettings and SkinList as each
 * choice is made, so Cancel does not undo them. Number edits pass through ReadUnsignedEdit, which
 * turns any malformed text into 0.
 */
#include "shell/dialog_models.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "shell/cheat_dialog.h"
#include "shell/commands.h"
#include "shell/key_map.h"
#include "shell/play_features.h"
#include "shell/run_state.h"
#include "shell/settings_store.h"
#include "shell/skin_list.h"

// Only the model of the dialog named by Open is current. The others keep whatever an earlier
// opening left in them.
DialogState Dialogs;

const char* const OrientationTexts[ORIENTATION_COUNT] = {
    "Portrait", "Landscape Left", "Landscape Right", "Landscape Left Stretched", "Landscape Right Stretched",
};

const FunctionButton FunctionButtons[FUNCTION_COUNT] = {
    {"Up", PAD_UP},       {"Down", PAD_DOWN},     {"Left", PAD_LEFT}, {"Right", PAD_RIGHT},
    {"B", PAD_B},         {"A", PAD_A},           {"Y", PAD_Y},       {"X", PAD_X},
    {"Start", PAD_START}, {"Select", PAD_SELECT}, {"L", PAD_L},       {"R", PAD_R},
};

const char* const HotkeyFunctionTexts[HOTKEY_FUNCTION_COUNT] = {"Rewind", "Advance"};

namespace {
// The three orientation flags each radio button stands for: Landscape, LandscapeLeft, Widescreen.
struct OrientationFlags {
    uint8_t Landscape, LandscapeLeft, Widescreen;
};
// Indexed by Orientation. OrientationOf must map each row back to its own index; for example {1,
// 0, 1} reads back as ORIENT_LANDSCAPE_RIGHT_STRETCHED.
constexpr OrientationFlags OrientationWrites[ORIENTATION_COUNT] = {
    {0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {1, 1, 1}, {1, 0, 1},
};

int OrientationOf(const ShellSettingsRecord& shell)
{
    // When Landscape is off, the result is portrait whatever LandscapeLeft and Widescreen hold.
    if (!shell.Landscape) return ORIENT_PORTRAIT;
    if (shell.LandscapeLeft)
        return shell.Widescreen ? ORIENT_LANDSCAPE_LEFT_STRETCHED : ORIENT_LANDSCAPE_LEFT;
    return shell.Widescreen ? ORIENT_LANDSCAPE_RIGHT_STRETCHED : ORIENT_LANDSCAPE_RIGHT;
}

int32_t Flag(bool checked) { return checked ? 1 : 0; }

void AppendWithin(std::string& text, const char* part)
{
    // Keeps the total at CREDITS_BUFFER_CHARACTERS - 1 characters, leaving room for a terminator.
    // The subtraction relies on earlier appends never exceeding that length. For example, with
    // 3990 characters already present, room is 9, so only 9 characters of a longer part are added.
    const size_t room = CREDITS_BUFFER_CHARACTERS - 1 - text.size();
    text.append(part, std::min(room, std::strlen(part)));
}
} // namespace

// Every command without a dialog gives 0. OpenDialogForCommand stores that value as "none open".
int DialogForCommand(int command)
{
    switch (command) {
    case CMD_DISPLAY: return DIALOG_DISPLAY;
    case CMD_SOUND: return DIALOG_SOUND;
    case CMD_SYSTEM: return DIALOG_SYSTEM;
    case CMD_BUTTONS: return DIALOG_BUTTONS;
    case CMD_SKIN_CHOOSER: return DIALOG_SKIN_CHOOSER;
    case CMD_CREDITS: return DIALOG_CREDITS;
    case CMD_CHEAT: return DIALOG_CHEATS;
    default: return 0;
    }
}

void OpenDialogForCommand(int command)
{
    if (Dialogs.Open) return; // modal: one at a time
    // For the skin chooser no model is built here. Its steps act on SkinList directly.
    const int which = DialogForCommand(command);
    switch (which) {
    case DIALOG_DISPLAY: Dialogs.Display = OpenDisplayDialog(); break;
    case DIALOG_SOUND: Dialogs.Sound = OpenSoundDialog(); break;
    case DIALOG_SYSTEM: Dialogs.System = OpenSystemDialog(); break;
    case DIALOG_BUTTONS: Dialogs.Buttons = OpenButtonsDialog(); break;
    // The credits text is rebuilt on each opening rather than kept from the last one.
    case DIALOG_CREDITS: Dialogs.CreditsText = BuildCreditsText(); break;
    case DIALOG_CHEATS: OpenCheatDialog(); break;
    default: break;
    }
    Dialogs.Open = which;
}

void CloseDialog(bool ok)
{
    const int which = Dialogs.Open;
    // Open is cleared before the apply steps run, so DialogIsOpen already reports false while
    // settings are written.
    Dialogs.Open = 0;
    if (ok) {
        switch (which) {
        case DIALOG_DISPLAY: ApplyDisplayDialog(Dialogs.Display); break;
        case DIALOG_SOUND: ApplySoundDialog(Dialogs.Sound); break;
        case DIALOG_SYSTEM: ApplySystemDialog(Dialogs.System); break;
        default: break; // bindings and the skin take effect as they are chosen
        }
    }
    // A key capture under way ends with any dialog, on OK or Cancel alike.
    Dialogs.Buttons.Waiting = false;
    // Bindings are stored too: a Load ROM reads the file again, and its bindings replace the map.
    if (which == DIALOG_DISPLAY || which == DIALOG_SOUND || which == DIALOG_SYSTEM || which == DIALOG_BUTTONS)
        StoreSettings();
}

bool DialogIsOpen() { return Dialogs.Open != 0; }

DisplayDialogModel OpenDisplayDialog()
{
    DisplayDialogModel model{};
    model.OrientationChoice = OrientationOf(ShellSettings);
    model.Display2xMode = EmuSettings.Display2xMode == 1;
    model.DisplayScanline = EmuSettings.DisplayScanline == 1;
    // 2x Mode and Scanline are offered only in STATE_IDLE. The model still carries their values in
    // every other state.
    model.ModesEnabled = RunState == STATE_IDLE;
    model.ShowFrameRate = EmuSettings.DisplayFrameRate == 1;
    model.Transparency = EmuSettings.Transparency == 1;
    model.AutoSkip = ShellSettings.AutoSkip != 0;
    WriteUnsignedEdit(model.FrameSkipText, ShellSettings.FrameSkip);
    model.PixelAspect = ShellSettings.PixelAspect != 0;
    // A stored count above RUN_AHEAD_MAX_FRAMES shows as the maximum. ApplyDisplayDialog clamps it
    // again on the way back.
    model.RunAheadFrames =
        static_cast<int>(std::min<uint32_t>(ShellSettings.RunAheadFrames, RUN_AHEAD_MAX_FRAMES));
    return model;
}

void ApplyDisplayDialog(const DisplayDialogModel& model)
{
    // A choice outside the radio range falls back to portrait instead of indexing past
    // OrientationWrites.
    const int choice = model.OrientationChoice >= 0 && model.OrientationChoice < ORIENTATION_COUNT
                           ? model.OrientationChoice
                           : ORIENT_PORTRAIT;
    const OrientationFlags& flags = OrientationWrites[choice];
    ShellSettings.Landscape = flags.Landscape;
    ShellSettings.LandscapeLeft = flags.LandscapeLeft;
    ShellSettings.Widescreen = flags.Widescreen;
    EmuSettings.Display2xMode = Flag(model.Display2xMode);
    EmuSettings.DisplayScanline = Flag(model.DisplayScanline);
    EmuSettings.DisplayFrameRate = Flag(model.ShowFrameRate);
    EmuSettings.Transparency = Flag(model.Transparency);
    ShellSettings.AutoSkip = model.AutoSkip ? 1 : 0;
    // Text that is not a plain number stores a skip of 0. Typed values are not held to the arrows'
    // limit.
    ShellSettings.FrameSkip = ReadUnsignedEdit(model.FrameSkipText);
    ShellSettings.PixelAspect = model.PixelAspect ? 1 : 0;
    ShellSettings.RunAheadFrames = static_cast<uint32_t>(
        std::clamp<int>(model.RunAheadFrames, 0, static_cast<int>(RUN_AHEAD_MAX_FRAMES)));
}

SoundDialogModel OpenSoundDialog()
{
    SoundDialogModel model{};
    model.SoundEmulation = EmuSettings.SoundEmulation == 1;
    model.SixteenBit = EmuSettings.SixteenBitSound == 1;
    // The slider holds only positions of its range.
    model.Quality = std::clamp<int>(EmuSettings.SoundQuality, SOUND_QUALITY_MIN, SOUND_QUALITY_MAX);
    model.EnableEcho = EmuSettings.DisableSoundEcho == 0;
    model.Stereo = EmuSettings.Stereo == 1;
    model.ReverseStereo = EmuSettings.ReverseStereo == 1;
    model.SoundSync = EmuSettings.SoundSync == 1;
    model.InterpolatedSound = EmuSettings.InterpolatedSound == 1;
    model.EnvelopeHeightReading = EmuSettings.SoundEnvelopeHeightReading == 1;
    model.AltSampleDecode = EmuSettings.AltSampleDecode == 1;
    model.FixFrequency = EmuSettings.FixFrequency == 1;
    return model;
}

void ApplySoundDialog(const SoundDialogModel& model)
{
    EmuSettings.SoundEmulation = Flag(model.SoundEmulation);
    EmuSettings.SixteenBitSound = Flag(model.SixteenBit);
    // The value is clamped again because the model can change between opening and OK.
    EmuSettings.SoundQuality = std::clamp(model.Quality, SOUND_QUALITY_MIN, SOUND_QUALITY_MAX);
    // The dialog shows echo as enabled, while the setting stores the inverse.
    EmuSettings.DisableSoundEcho = Flag(!model.EnableEcho);
    EmuSettings.Stereo = Flag(model.Stereo);
    EmuSettings.ReverseStereo = Flag(model.ReverseStereo);
    EmuSettings.SoundSync = Flag(model.SoundSync);
    EmuSettings.InterpolatedSound = Flag(model.InterpolatedSound);
    EmuSettings.SoundEnvelopeHeightReading = Flag(model.EnvelopeHeightReading);
    EmuSettings.AltSampleDecode = model.AltSampleDecode ? 1 : 0;
    EmuSettings.FixFrequency = Flag(model.FixFrequency);
}

SystemDialogModel OpenSystemDialog()
{
    SystemDialogModel model{};
    model.ShowFrameRate = EmuSettings.DisplayFrameRate != 0;
    // Compat is only shown: ApplySystemDialog never writes it back.
    model.Compat = ShellSettings.Compat != 0;
    WriteUnsignedEdit(model.CyclesText, static_cast<uint32_t>(ShellSettings.Cycles));
    model.ResumeAfterLoadState = ShellSettings.ResumeAfterLoadState != 0;
    model.ResumeAfterSaveState = ShellSettings.ResumeAfterSaveState != 0;
    model.Rewind = ShellSettings.Rewind != 0;
    return model;
}

void ApplySystemDialog(const SystemDialogModel& model)
{
    EmuSettings.DisplayFrameRate = Flag(model.ShowFrameRate);
    // 0 (or a huge number) would stall or overflow the line timing: kept to the range the
    // settings load allows.
    const uint32_t typed = ReadUnsignedEdit(model.CyclesText);
    const int32_t cycles = static_cast<int32_t>(
        std::clamp<uint32_t>(typed, CYCLES_PERCENT_MIN, static_cast<uint32_t>(CYCLES_PERCENT_MAX)));
    // The same clamped value goes to both records, so the stored setting and the running core
    // agree. For example, empty text reads as 0 and both records receive CYCLES_PERCENT_MIN.
    ShellSettings.Cycles = cycles;
    EmuSettings.CyclesPercent = cycles;
    ShellSettings.ResumeAfterLoadState = model.ResumeAfterLoadState ? 1 : 0;
    ShellSettings.ResumeAfterSaveState = model.ResumeAfterSaveState ? 1 : 0;
    if (!model.Rewind) ClearRewind(); // the memory goes back at once
    ShellSettings.Rewind = model.Rewind ? 1 : 0;
}

// Accepts only leading spaces, then digits, then trailing spaces. For example, " 12 " gives 12,
// while "1 2", "-3" and "" all give 0. The 64-bit accumulator lets the overflow test run before
// any wraparound.
uint32_t ReadUnsignedEdit(const char* text)
{
    const char* at = text;
    while (*at == ' ')
        ++at;
    if (!std::isdigit(static_cast<unsigned char>(*at))) return 0;
    uint64_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(*at))) {
        value = value * 10 + static_cast<uint64_t>(*at++ - '0');
        // The check runs after every digit, so "4294967296" returns 0 as soon as its last digit
        // pushes the value past UINT32_MAX.
        if (value > UINT32_MAX) return 0;
    }
    while (*at == ' ')
        ++at;
    return *at ? 0 : static_cast<uint32_t>(value);
}

// The buffer must hold NUMBER_EDIT_BYTES. The largest 32-bit value needs 11 bytes with its
// terminator.
void WriteUnsignedEdit(char* text, uint32_t value) { std::snprintf(text, NUMBER_EDIT_BYTES, "%u", value); }

bool StepUpDown(char* text, int step, uint32_t minimum, uint32_t maximum)
{
    // The sum is computed in 64 bits, so stepping down from 0 gives -1 and is refused instead of
    // wrapping. Unreadable text counts as 0, so "abc" with step +1 becomes "1" when the minimum
    // allows it.
    const int64_t position = static_cast<int64_t>(ReadUnsignedEdit(text)) + step;
    if (position < static_cast<int64_t>(minimum) || position > static_cast<int64_t>(maximum)) return false;
    WriteUnsignedEdit(text, static_cast<uint32_t>(position));
    return true;
}

void FormatKeyLabel(char* label, int key)
{
    // Zero, negative codes and codes at or past KEY_CODE_COUNT show "...". Key 0x41 gives "0x41",
    // and key 5 gives "0x 5" because %2x pads with a space.
    if (key > 0 && key < KEY_CODE_COUNT)
        std::snprintf(label, LABEL_BYTES, "0x%2x", static_cast<unsigned>(key));
    else
        std::snprintf(label, LABEL_BYTES, "...");
}

namespace {
// Rebuilds every label from ActiveKeyMap, the custom pad bindings and ShellSettings. It is used
// after changes that can move more than one label.
void LabelAll(ButtonsDialogModel& model)
{
    for (int i = 0; i < FUNCTION_COUNT; ++i) {
        // A keyboard key first; a function bound only to a controller code shows that code.
        const int keyboard = KeyboardKeyBoundTo(ActiveKeyMap, FunctionButtons[i].Bit);
        FormatKeyLabel(model.Labels[i],
                       keyboard ? keyboard : KeyBoundTo(ActiveKeyMap, FunctionButtons[i].Bit));
        // A negative result means the usual layout, which is shown as an empty label.
        const int pad = CustomPadButtonOf(FunctionButtons[i].Bit);
        std::snprintf(model.PadLabels[i], PAD_LABEL_BYTES, "%s", pad >= 0 ? ControllerButtonName(pad) : "");
    }
    // The two hotkeys sit after the twelve functions in Labels and are read from ShellSettings,
    // not from the key map.
    FormatKeyLabel(model.Labels[FUNCTION_REWIND], static_cast<int>(ShellSettings.RewindKey));
    FormatKeyLabel(model.Labels[FUNCTION_FRAME_ADVANCE], static_cast<int>(ShellSettings.FrameAdvanceKey));
}
} // namespace

ButtonsDialogModel OpenButtonsDialog()
{
    ButtonsDialogModel model{};
    LabelAll(model);
    model.Waiting = false;
    model.WaitingFunction = 0;
    return model;
}

void PressFunctionButton(ButtonsDialogModel& model, int function)
{
    // Valid indices are the twelve functions followed by FUNCTION_REWIND and
    // FUNCTION_FRAME_ADVANCE. Any other index is ignored.
    if (function < 0 || function >= FUNCTION_COUNT + HOTKEY_FUNCTION_COUNT) return;
    // Any button pressed while waiting cancels the capture; it does not switch the capture to that
    // button's function.
    if (model.Waiting) {
        model.Waiting = false;
        return;
    }
    model.Waiting = true;
    model.WaitingFunction = function;
}

bool CaptureKey(ButtonsDialogModel& model, int keyCode)
{
    // Returns false only when no capture is under way, leaving the key to the window layer. Once
    // waiting, every key is consumed, refused ones included.
    if (!model.Waiting) return false;
    if (keyCode < 0 || keyCode >= KEY_CODE_COUNT) return true; // not a key the map can hold
    if (keyCode == SYSTEM_KEY_CODE) return true;               // keep waiting for the real key
    const bool controller = keyCode >= CONTROLLER_KEY_FIRST && keyCode <= CONTROLLER_KEY_LAST;
    // The hotkeys take keyboard codes only, written straight into ShellSettings.
    if (model.WaitingFunction >= FUNCTION_COUNT) {
        if (controller) return true; // the player's keys are keyboard keys
        uint32_t& key = model.WaitingFunction == FUNCTION_REWIND ? ShellSettings.RewindKey
                                                                 : ShellSettings.FrameAdvanceKey;
        key = static_cast<uint32_t>(keyCode);
        LabelAll(model);
        model.Waiting = false;
        return true;
    }
    // A controller code is bound through the custom pad bindings and then applied to ActiveKeyMap,
    // which can change other labels, so all labels are rebuilt.
    if (controller) {
        BindPadButton(FunctionButtons[model.WaitingFunction].Bit, keyCode);
        ApplyControllerBindings(ActiveKeyMap);
        LabelAll(model);
        model.Waiting = false;
        return true;
    }
    const uint32_t bit = FunctionButtons[model.WaitingFunction].Bit;
    const uint32_t previous = ActiveKeyMap[keyCode];
    // The key may hold several bits, so every function sharing it is blanked. Each of them loses
    // the key once it is overwritten below.
    if (previous != 0 && previous != bit) {
        for (int i = 0; i < FUNCTION_COUNT; ++i) {
            if (previous & FunctionButtons[i].Bit) FormatKeyLabel(model.Labels[i], 0);
        }
    }
    // The function's previous keyboard key is freed only when it maps to exactly this bit. A key
    // holding other bits as well is left untouched.
    const int oldKey = KeyboardKeyBoundTo(ActiveKeyMap, bit);
    if (ActiveKeyMap[oldKey] == bit) ActiveKeyMap[oldKey] = 0;
    ActiveKeyMap[keyCode] = bit;
    FormatKeyLabel(model.Labels[model.WaitingFunction], keyCode);
    model.Waiting = false;
    return true;
}

// Moves one place whatever the size of step. With an empty list the count is taken as 1, so
// CurrentSkin ends at 0. With 3 skins and CurrentSkin at 0, step -1 gives 2.
void StepSkin(int step)
{
    const int count = SkinList.Count > 0 ? SkinList.Count : 1;
    int next = SkinList.CurrentSkin + (step < 0 ? -1 : 1);
    if (next < 0) next = count - 1;
    if (next >= count) next = 0;
    SkinList.CurrentSkin = next;
}

// The three texts are joined in a fixed order and cut at CREDITS_BUFFER_CHARACTERS - 1 characters
// in total, so any shortening falls at the end of the licence terms.
std::string BuildCreditsText()
{
    std::string text;
    for (const char* part : {ProgramCreditsText, CoreCreditsText, CoreLicenceText})
        AppendWithin(text, part);
    return text;
}
