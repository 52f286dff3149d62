/*
 * Draws the option dialogs as modal ImGui popups, one frame at a time. DrawDialogWindows reads
 * Dialogs.Open each frame and opens the matching popup once, with PopupShown remembering which. It
 * then centres the popup and calls the dialog's draw function, which edits its model in place and
 * returns OK, Cancel or nothing. On an answer, or when the popup was closed from outside,
 * CloseDialog is told whether OK was chosen. The skin picture is reloaded at the start of a frame
 * whenever a skin change, or the opening of the Skin Chooser, has marked it stale.
 */
#include "shell/sdl/dialog_windows.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "shell/cheat_book.h"
#include "shell/cheat_dialog.h"
#include "shell/dialog_models.h"
#include "shell/play_features.h"
#include "shell/sdl/sdl_screen.h"
#include "shell/sdl/skin_picture.h"
#include "shell/skin_list.h"

namespace {
// Colours of the templates: headings in 0x990000 (blue-green-red order), black or light grey rules.
const ImU32 HeadingBlue = IM_COL32(0x00, 0x00, 0x99, 255);
const ImU32 Black = IM_COL32(0, 0, 0, 255);
const ImU32 LightGrey = IM_COL32(0xC0, 0xC0, 0xC0, 255);
constexpr float ClientWidth = 240; // the handheld's dialogs fill its 240-pixel-wide screen
constexpr float ButtonWidth = 80;

int PopupShown;        // the template whose popup is open, 0 when none
bool SkinPictureStale; // reloaded before the next frame draws it

// The part after ## is only an ID: it is hidden from the caption, keeps the two Options dialogs
// apart and leaves the Display dialog with no text. OpenPopup and BeginPopupModal must be given
// the same string.
const char* TitleOf(int which)
{
    switch (which) {
    case DIALOG_SKIN_CHOOSER: return "Options##skins";
    case DIALOG_BUTTONS: return "Buttons";
    case DIALOG_CREDITS: return "Credits";
    case DIALOG_DISPLAY: return "##display"; // no caption
    case DIALOG_SOUND: return "Sound";
    case DIALOG_SYSTEM: return "Options##system";
    case DIALOG_CHEATS: return "Cheats";
    default: return "##none";
    }
}

ImVec2 Offset(ImVec2 origin, float x, float y) { return ImVec2(origin.x + x, origin.y + y); }

// A heading (control 444) in the bold font, with the template's rule under it at `ruleY`.
void Heading(const char* text, ImU32 colour, float ruleY, float ruleX0, float ruleX1, ImU32 ruleColour)
{
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    if (text) {
        ImFont* bold = SmallBoldFont();
        ImGui::GetWindowDrawList()->AddText(bold, bold->FontSize, origin, colour, text);
    }
    ImGui::GetWindowDrawList()->AddRectFilled(Offset(origin, ruleX0, ruleY),
                                              Offset(origin, ruleX1, ruleY + 1), ruleColour);
    // The heading and rule are drawn straight onto the draw list, which does not move the cursor;
    // the dummy reserves their height so the next widget goes below the rule.
    ImGui::Dummy(ImVec2(ClientWidth, ruleY + 4));
}

// A number edit with its up-down arrows; the arrows refuse positions outside [minimum, maximum].
void NumberEdit(const char* id, char* text, uint32_t minimum, uint32_t maximum)
{
    // The ID scope keeps the inner ##edit, ##down and ##up IDs apart when one dialog has two
    // number edits.
    ImGui::PushID(id);
    ImGui::SetNextItemWidth(70);
    // Only decimal characters can be typed; the range limits the arrows, not the typed text.
    ImGui::InputText("##edit", text, NUMBER_EDIT_BYTES, ImGuiInputTextFlags_CharsDecimal);
    ImGui::SameLine(0, 2);
    if (ImGui::ArrowButton("##down", ImGuiDir_Down)) StepUpDown(text, -1, minimum, maximum);
    ImGui::SameLine(0, 2);
    if (ImGui::ArrowButton("##up", ImGuiDir_Up)) StepUpDown(text, +1, minimum, maximum);
    ImGui::PopID();
}

// OK (and Cancel where the dialog has one); returns 1 for OK, -1 for Cancel, 0 otherwise.
int OkCancel(bool withCancel)
{
    ImGui::Spacing();
    if (ImGui::Button("OK", ImVec2(ButtonWidth, 0))) return 1;
    // Without Cancel, Escape does nothing either.
    if (!withCancel) return 0;
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(ButtonWidth, 0))) return -1;
    // Escape counts as Cancel only while this dialog, or a child of it, has focus.
    if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) &&
        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))
        return -1;
    return 0;
}

int DrawDisplay()
{
    DisplayDialogModel& model = Dialogs.Display;
    // Each radio button writes its own index into OrientationChoice when it is chosen.
    for (int i = 0; i < ORIENTATION_COUNT; ++i)
        ImGui::RadioButton(OrientationTexts[i], &model.OrientationChoice, i);
    ImGui::Separator();
    // 2x and scan-line are greyed out together when the model does not allow them.
    ImGui::BeginDisabled(!model.ModesEnabled);
    ImGui::Checkbox("2x Mode", &model.Display2xMode);
    ImGui::SameLine(130);
    ImGui::Checkbox("Scanline", &model.DisplayScanline);
    ImGui::EndDisabled();
    ImGui::Checkbox("Show FrameRate", &model.ShowFrameRate);
    ImGui::Checkbox("Transparency Effects", &model.Transparency);
    ImGui::Checkbox("Auto Frame Skip", &model.AutoSkip);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Frame Skip:");
    ImGui::SameLine();
    NumberEdit("frameskip", model.FrameSkipText, 0, FRAME_SKIP_ARROW_LIMIT);
    ImGui::Checkbox("Pixel aspect 8:7", &model.PixelAspect);
    // Run-ahead: frames shown ahead of the real one, hiding the game's own input lag.
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Run-ahead:");
    ImGui::SameLine();
    // The run-ahead edit works on a buffer rebuilt from the model each frame, and what is read
    // back is clamped at once: if 7 is read, 3 is stored.
    char frames[NUMBER_EDIT_BYTES];
    WriteUnsignedEdit(frames, static_cast<uint32_t>(model.RunAheadFrames));
    NumberEdit("runahead", frames, 0, RUN_AHEAD_MAX_FRAMES);
    model.RunAheadFrames = static_cast<int>(std::min(ReadUnsignedEdit(frames), RUN_AHEAD_MAX_FRAMES));
    return OkCancel(true);
}

int DrawSound()
{
    SoundDialogModel& model = Dialogs.Sound;
    Heading("Sound", Black, 20, 5, 235, LightGrey);
    ImGui::Checkbox("Sound Emulation", &model.SoundEmulation);
    // The radio buttons need an int, so the bool is bridged: 1 for 16 bit and 0 for 8 bit, written
    // back after both buttons.
    int width = model.SixteenBit ? 1 : 0;
    ImGui::RadioButton("16 bit", &width, 1);
    ImGui::SameLine(130);
    ImGui::RadioButton("8 bit", &width, 0);
    model.SixteenBit = width == 1;
    ImGui::TextUnformatted("Audio Quality");
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Rate");
    ImGui::SameLine();
    ImGui::TextUnformatted("Low");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(110);
    // AlwaysClamp keeps a value typed by ctrl-click inside the quality range too.
    ImGui::SliderInt("##rate", &model.Quality, SOUND_QUALITY_MIN, SOUND_QUALITY_MAX, "%d",
                     ImGuiSliderFlags_AlwaysClamp);
    ImGui::SameLine();
    ImGui::TextUnformatted("High");
    ImGui::Checkbox("Enable Echo", &model.EnableEcho);
    ImGui::Checkbox("Stereo", &model.Stereo);
    ImGui::SameLine(130);
    ImGui::Checkbox("Reverse Stereo", &model.ReverseStereo);
    ImGui::Checkbox("Sync Sound", &model.SoundSync);
    ImGui::Checkbox("Interpolate Sound", &model.InterpolatedSound);
    ImGui::Checkbox("Envelope Height Reading", &model.EnvelopeHeightReading);
    ImGui::Checkbox("Alt Sound Decode", &model.AltSampleDecode);
    ImGui::Checkbox("Fix Frequency", &model.FixFrequency);
    return OkCancel(true);
}

int DrawSystem()
{
    SystemDialogModel& model = Dialogs.System;
    Heading("System", Black, 20, 5, 235, LightGrey);
    ImGui::TextUnformatted("Freeze File Directory");
    ImGui::BeginDisabled();
    static char noFolder[2] = "";
    bool noUse = false;
    ImGui::SetNextItemWidth(180);
    ImGui::InputText("##freezefolder", noFolder, sizeof noFolder);
    ImGui::SameLine();
    ImGui::Button("...");
    ImGui::Checkbox("Use Folder for files", &noUse);
    ImGui::EndDisabled();
    ImGui::Checkbox("Show FrameRate", &model.ShowFrameRate);
    ImGui::BeginDisabled();
    ImGui::Checkbox("Compatibility Mode", &model.Compat);
    ImGui::EndDisabled();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Cycles Percent");
    ImGui::SameLine();
    NumberEdit("cycles", model.CyclesText, CYCLES_ARROW_MIN, CYCLES_ARROW_MAX);
    ImGui::Checkbox("Autoresume after LoadState", &model.ResumeAfterLoadState);
    ImGui::Checkbox("Autoresume after SaveState", &model.ResumeAfterSaveState);
    ImGui::Checkbox("Rewind", &model.Rewind);
    return OkCancel(true);
}

int DrawButtons()
{
    ButtonsDialogModel& model = Dialogs.Buttons;
    ImFont* bold = SmallBoldFont();
    ImGui::PushFont(bold);
    ImGui::PushStyleColor(ImGuiCol_Text, Black);
    // Text wraps 300 pixels right of the cursor, wider than the dialog's 240.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ClientWidth + 60);
    ImGui::TextUnformatted("Select the SNES function and then press the Hardware Button to set");
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
    ImGui::Spacing();
    // Game functions come first, then the hotkeys at index minus FUNCTION_COUNT; odd indices go on
    // the same line at x 160, which gives two columns.
    for (int i = 0; i < FUNCTION_COUNT + HOTKEY_FUNCTION_COUNT; ++i) {
        if (i % 2) ImGui::SameLine(160);
        const bool waiting = model.Waiting && model.WaitingFunction == i;
        // The function waiting for a key is shown in the pressed colour; the colour is popped only
        // when it was pushed.
        if (waiting) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
        const char* text =
            i < FUNCTION_COUNT ? FunctionButtons[i].Text : HotkeyFunctionTexts[i - FUNCTION_COUNT];
        // PressFunctionButton starts the wait; DialogKeyDown then hands the next key to
        // CaptureKey.
        if (ImGui::Button(text, ImVec2(64, 0))) PressFunctionButton(model, i);
        if (waiting) ImGui::PopStyleColor();
        ImGui::SameLine();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(model.Labels[i]);
        // A chosen controller button, beside the key.
        if (i < FUNCTION_COUNT && model.PadLabels[i][0]) {
            ImGui::SameLine();
            ImGui::TextUnformatted(model.PadLabels[i]);
        }
    }
    return OkCancel(false);
}

int DrawSkinChooser()
{
    const SkinRecord& skin = SkinList.Skins[SkinList.CurrentSkin];
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImFont* bold = SmallBoldFont();
    list->AddText(bold, bold->FontSize, origin, HeadingBlue, "Skin Chooser");
    list->AddRectFilled(Offset(origin, 0, 24), Offset(origin, ClientWidth, 25), Black);
    list->AddRectFilled(Offset(origin, 0, 51), Offset(origin, ClientWidth, 52), Black);
    // The picture strip is 64 rows for a landscape skin and 96 otherwise, lying between the rule
    // at 51 and the one at 52 + rows.
    const float pictureRows = skin.IsLandscape ? 64 : 96;
    const SkinPictureTexture& picture = CurrentSkinPicture();
    if (picture.Texture) {
        // The picture's top-left 240 x rows pixels, as far as it reaches.
        const float width = std::min<float>(ClientWidth, static_cast<float>(picture.Width));
        const float rows = std::min<float>(pictureRows, static_cast<float>(picture.Height));
        // The UV corner crops rather than scales: a 480 x 320 portrait picture shows 240 x 96
        // pixels, with UV (0.5, 0.3).
        list->AddImage(
            reinterpret_cast<ImTextureID>(picture.Texture), Offset(origin, 0, 52),
            Offset(origin, width, 52 + rows), ImVec2(0, 0),
            ImVec2(width / static_cast<float>(picture.Width), rows / static_cast<float>(picture.Height)));
    }
    list->AddRectFilled(Offset(origin, 0, 52 + pictureRows), Offset(origin, ClientWidth, 53 + pictureRows),
                        Black);
    // Centres text across the 240-pixel width and between top and bottom, floored to whole pixels:
    // the name between 28 and 48, and the author line between 160 and 180.
    auto centred = [&](ImFont* font, const std::string& text, float top, float bottom) {
        const ImVec2 extent = font->CalcTextSizeA(font->FontSize, 1e9f, 0, text.c_str());
        list->AddText(font, font->FontSize,
                      Offset(origin, std::floor((ClientWidth - extent.x) / 2),
                             std::floor((top + bottom - extent.y) / 2)),
                      Black, text.c_str());
    };
    centred(bold, skin.Name, 28, 48);
    centred(NormalFont(), skin.AuthorLine, 160, 180);

    // The arrows sit at the ends of the name's band.
    for (const bool forward : {false, true}) {
        ImGui::SetCursorScreenPos(Offset(origin, forward ? ClientWidth - 22 : 2, 28));
        const SkinPictureTexture& icon = ArrowIcon(forward);
        // Each arrow gets its own ID, so the two buttons do not share ##arrow or the image
        // button's ID.
        ImGui::PushID(forward ? 1009 : 1007);
        // Falls back to a plain arrow button when the icon has no texture.
        const bool pressed = icon.Texture
                                 ? ImGui::ImageButton(reinterpret_cast<ImTextureID>(icon.Texture),
                                                      ImVec2(16, 16), ImVec2(0, 0), ImVec2(1, 1), 1)
                                 : ImGui::ArrowButton("##arrow", forward ? ImGuiDir_Right : ImGuiDir_Left);
        ImGui::PopID();
        if (pressed) {
            StepSkin(forward ? +1 : -1);
            // The new skin's picture loads at the start of the next DrawDialogWindows, not while
            // this frame still draws the old one.
            SkinPictureStale = true;
        }
    }
    // Everything above was placed by absolute position, so the cursor goes back to the origin and
    // a 240 x 184 dummy claims the area; OK then lands below the author line.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(ClientWidth, 184));
    return OkCancel(false);
}

// The game's cheats, a row each: on/off, the code, its name (edited in place), Remove; then the
// edits that add one. Every change applies at once.
int DrawCheats()
{
    CheatDialogModel& model = CheatDialog;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Code");
    ImGui::SameLine(50);
    ImGui::SetNextItemWidth(120);
    // Enter in either edit adds the cheat, as the Add button does.
    const bool entered = ImGui::InputText("##code", model.CodeText, sizeof model.CodeText,
                                          ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    ImGui::TextUnformatted("Name");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(140);
    const bool named = ImGui::InputText("##name", model.NameText, sizeof model.NameText,
                                        ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    if (ImGui::Button("Add", ImVec2(50, 0)) || entered || named) AddTypedCheat(model);
    // A blank line when there is no message keeps the list from moving.
    ImGui::TextUnformatted(model.Message.empty() ? " " : model.Message.c_str());
    ImGui::Separator();
    // The list scrolls in a box of its own, so the dialog keeps its size and place.
    ImGui::BeginChild("cheats", ImVec2(420, 150));
    if (CheatBook.empty()) ImGui::TextUnformatted("No cheats for this game yet");
    for (size_t i = 0; i < CheatBook.size(); ++i) {
        // Per-row IDs keep every row's ##on, ##name and Remove apart.
        ImGui::PushID(static_cast<int>(i));
        bool enabled = CheatBook[i].Enabled;
        if (ImGui::Checkbox("##on", &enabled)) SetCheatEnabled(model, i, enabled);
        ImGui::SameLine();
        ImGui::TextUnformatted(CheatBook[i].Code.c_str());
        ImGui::SameLine(150);
        char name[CHEAT_NAME_EDIT_BYTES];
        // The name is copied into a local buffer each frame, and any edit is passed on through
        // RenameCheat.
        std::snprintf(name, sizeof name, "%s", CheatBook[i].Name.c_str());
        ImGui::SetNextItemWidth(180);
        if (ImGui::InputText("##name", name, sizeof name)) RenameCheat(model, i, name);
        ImGui::SameLine();
        const bool removed = ImGui::Button("Remove");
        ImGui::PopID();
        // The ID is popped before the loop stops, and the loop stops because removing a row shifts
        // the rows after i.
        if (removed) {
            RemoveCheat(model, i);
            break;
        }
    }
    ImGui::EndChild();
    return OkCancel(false);
}

int DrawCredits()
{
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImFont* bold = SmallBoldFont();
    ImGui::GetWindowDrawList()->AddText(bold, bold->FontSize, origin, HeadingBlue, "Credits");
    ImGui::GetWindowDrawList()->AddRectFilled(Offset(origin, 0, 24), Offset(origin, ClientWidth, 25), Black);
    ImGui::SetCursorScreenPos(Offset(origin, 0, 25));
    // The read-only, word-wrapped text box (control 1056), 240 x 244 pixels.
    if (ImGui::BeginChild("credits", ImVec2(ClientWidth, 244), true)) {
        ImGui::PushTextWrapPos(0);
        ImGui::TextUnformatted(Dialogs.CreditsText.c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::EndChild();
    const int answer = OkCancel(false);
    ImGui::SameLine();
    ImGui::Button("Button1", ImVec2(ButtonWidth, 0)); // in the template, without an action
    return answer;
}
} // namespace

void DialogWindowsInit() { PopupShown = 0; }

// Opening the Skin Chooser marks its picture stale, so the current skin's picture loads before the
// dialog draws.
void OpenDialogWindow(int command)
{
    OpenDialogForCommand(command);
    if (Dialogs.Open == DIALOG_SKIN_CHOOSER) SkinPictureStale = true;
}

void DialogKeyDown(int keyCode)
{
    // Keys reach only the Buttons dialog, where they may be captured for the waiting function.
    if (Dialogs.Open == DIALOG_BUTTONS) CaptureKey(Dialogs.Buttons, keyCode);
}

void DrawDialogWindows()
{
    // This runs before the open check, so it also happens on a frame with no dialog.
    if (SkinPictureStale) {
        LoadSkinBitmap(SkinList.Skins[SkinList.CurrentSkin]);
        SkinPictureStale = false;
    }
    if (!Dialogs.Open) {
        // Resetting PopupShown lets the same dialog open its popup again the next time it is
        // chosen.
        PopupShown = 0;
        return;
    }
    const char* title = TitleOf(Dialogs.Open);
    // The popup is opened once per opening of a dialog; later frames only draw it.
    if (PopupShown != Dialogs.Open) {
        ImGui::OpenPopup(title);
        PopupShown = Dialogs.Open;
    }
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // The popup is centred on the main viewport every frame, with its pivot at the window's
    // middle.
    ImGui::SetNextWindowPos(
        ImVec2(viewport->Pos.x + viewport->Size.x / 2, viewport->Pos.y + viewport->Size.y / 2),
        ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGuiWindowFlags flags =
        ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
    if (Dialogs.Open == DIALOG_DISPLAY) flags |= ImGuiWindowFlags_NoTitleBar;
    // Boxes and edits get a border: the light style draws them white on the white dialog.
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    if (!ImGui::BeginPopupModal(title, nullptr, flags)) {
        // The style variable is popped on both paths, and EndPopup is called only when
        // BeginPopupModal returned true.
        ImGui::PopStyleVar();
        CloseDialog(false); // closed from outside
        PopupShown = 0;
        return;
    }
    int answer = 0;
    switch (Dialogs.Open) {
    case DIALOG_DISPLAY: answer = DrawDisplay(); break;
    case DIALOG_SOUND: answer = DrawSound(); break;
    case DIALOG_SYSTEM: answer = DrawSystem(); break;
    case DIALOG_BUTTONS: answer = DrawButtons(); break;
    case DIALOG_SKIN_CHOOSER: answer = DrawSkinChooser(); break;
    case DIALOG_CREDITS: answer = DrawCredits(); break;
    case DIALOG_CHEATS: answer = DrawCheats(); break;
    default: break;
    }
    // The popup closes inside its own Begin/End pair; the model is closed afterwards, with OK for
    // a positive answer.
    if (answer != 0) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    ImGui::PopStyleVar();
    if (answer != 0) {
        CloseDialog(answer > 0);
        PopupShown = 0;
    }
}
