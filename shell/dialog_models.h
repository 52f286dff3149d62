// The six modal dialogs as models: what each shows when it opens, what the user changes, and what
// OK writes back. The window layer draws them and feeds clicks and keys in; nothing here knows
// about the window system. Dialogs are modal: while one is open no frames run.
#pragma once
#include <cstdint>
#include <string>

enum DialogTemplate : int {
    DIALOG_SKIN_CHOOSER = 106,
    DIALOG_BUTTONS = 107,
    DIALOG_CREDITS = 108,
    DIALOG_DISPLAY = 109,
    DIALOG_SOUND = 110,
    DIALOG_SYSTEM = 111,
    DIALOG_CHEATS = 112,
};

// Display (109). The orientation radio buttons in the order they are read.
enum Orientation : int {
    ORIENT_PORTRAIT,                  // 1069
    ORIENT_LANDSCAPE_LEFT,            // 1070
    ORIENT_LANDSCAPE_RIGHT,           // 1073
    ORIENT_LANDSCAPE_LEFT_STRETCHED,  // 1071
    ORIENT_LANDSCAPE_RIGHT_STRETCHED, // 1072
    ORIENTATION_COUNT,
};
extern const char* const OrientationTexts[ORIENTATION_COUNT];

// The arrows of the frame-skip edit stop here; typed values are not limited.
constexpr uint32_t FRAME_SKIP_ARROW_LIMIT = 20;
// The Cycles arrows have no range of their own: the platform's default one.
constexpr uint32_t CYCLES_ARROW_MIN = 0;
constexpr uint32_t CYCLES_ARROW_MAX = 100;
// The sound-rate slider.
constexpr int SOUND_QUALITY_MIN = 1;
constexpr int SOUND_QUALITY_MAX = 7;
// Room for the frame-skip and cycles edits' text.
constexpr int NUMBER_EDIT_BYTES = 16;

struct DisplayDialogModel {
    int OrientationChoice;
    bool Display2xMode;
    bool DisplayScanline;
    bool ModesEnabled; // 2x Mode and Scanline change only while no game is loaded
    bool ShowFrameRate;
    bool Transparency;
    bool AutoSkip;
    char FrameSkipText[NUMBER_EDIT_BYTES];
    bool PixelAspect;   // "Pixel aspect 8:7": this platform's own addition, changeable at any time
    int RunAheadFrames; // 0-3
};

struct SoundDialogModel {
    bool SoundEmulation;
    bool SixteenBit; // "16 bit" checked; "8 bit" otherwise
    int Quality;
    bool EnableEcho;
    bool Stereo;
    bool ReverseStereo;
    bool SoundSync;
    bool InterpolatedSound;
    bool EnvelopeHeightReading;
    bool AltSampleDecode;
    bool FixFrequency;
};

struct SystemDialogModel {
    bool ShowFrameRate;
    bool Compat; // shown, disabled
    char CyclesText[NUMBER_EDIT_BYTES];
    bool ResumeAfterLoadState;
    bool ResumeAfterSaveState;
    bool Rewind;
};

// Buttons (107): the twelve functions in the dialog's order, their labels and the key capture.
constexpr int FUNCTION_COUNT = 12;
struct FunctionButton {
    const char* Text;
    uint32_t Bit;
};
extern const FunctionButton FunctionButtons[FUNCTION_COUNT];
// The key the platform sends ahead of hardware application keys; capture ignores it.
constexpr int SYSTEM_KEY_CODE = 0x5B;
constexpr int LABEL_BYTES = 8;
// After the twelve functions, the two keys of the player's own: rewind (held) and frame advance.
constexpr int HOTKEY_FUNCTION_COUNT = 2;
constexpr int FUNCTION_REWIND = FUNCTION_COUNT;
constexpr int FUNCTION_FRAME_ADVANCE = FUNCTION_COUNT + 1;
extern const char* const HotkeyFunctionTexts[HOTKEY_FUNCTION_COUNT];
constexpr int PAD_LABEL_BYTES = 12;
struct ButtonsDialogModel {
    char Labels[FUNCTION_COUNT + HOTKEY_FUNCTION_COUNT][LABEL_BYTES];
    // The controller button of each function: its name, "" for the usual layout's.
    char PadLabels[FUNCTION_COUNT][PAD_LABEL_BYTES];
    bool Waiting;
    int WaitingFunction;
};

// Credits (108): the text is built in a buffer of this many characters.
constexpr size_t CREDITS_BUFFER_CHARACTERS = 4000;
extern const char* const ProgramCreditsText; // string 9
extern const char* const CoreCreditsText;    // string 7
extern const char* const CoreLicenceText;    // string 8

struct DialogState {
    int Open; // the template number, 0 when none
    DisplayDialogModel Display;
    SoundDialogModel Sound;
    SystemDialogModel System;
    ButtonsDialogModel Buttons;
    std::string CreditsText;
};
extern DialogState Dialogs;

// The template a menu command opens (0 for other commands).
int DialogForCommand(int command);
// Opens the dialog of a menu command, reading the current values into it.
void OpenDialogForCommand(int command);
// Closes the open dialog; `ok` writes its values back. Display, Sound and System are followed by a
// store of all settings however they close.
void CloseDialog(bool ok);
bool DialogIsOpen();

// Each dialog's own steps (also used by the tests on a model of their own).
DisplayDialogModel OpenDisplayDialog();
void ApplyDisplayDialog(const DisplayDialogModel& model);
SoundDialogModel OpenSoundDialog();
void ApplySoundDialog(const SoundDialogModel& model);
SystemDialogModel OpenSystemDialog();
void ApplySystemDialog(const SystemDialogModel& model);

// An edit's text as the unsigned number the platform reads: anything but digits (with spaces
// around them) reads as 0, as does a number too large for 32 bits.
uint32_t ReadUnsignedEdit(const char* text);
void WriteUnsignedEdit(char* text, uint32_t value);
// The up-down arrows: moves the edit's number by `step` unless the new position leaves
// [minimum, maximum]; false when refused.
bool StepUpDown(char* text, int step, uint32_t minimum, uint32_t maximum);

ButtonsDialogModel OpenButtonsDialog();
// The label of a key: "0x%2x", or "..." for no key.
void FormatKeyLabel(char* label, int key);
// A function button was pressed: starts waiting for its key, or cancels a capture under way.
void PressFunctionButton(ButtonsDialogModel& model, int function);
// A key went down while the dialog is open; true when the capture took it.
bool CaptureKey(ButtonsDialogModel& model, int keyCode);

// Skin chooser (106): one step back (-1) or forward (+1) through the list, wrapping.
void StepSkin(int step);

std::string BuildCreditsText();
