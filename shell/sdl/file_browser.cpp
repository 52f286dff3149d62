/*
 * Runs the file dialogs as one ImGui modal popup whose state lives in the single Browser record,
 * so only one can be open at a time. OpenFileBrowser only records the request. DrawFileBrowser
 * runs each frame: it opens the popup, rereads the folder when it is marked stale, and draws the
 * list, the name box, the filter and the buttons. A confirmed path, or "" on cancel, reaches the
 * onChosen callback.
 */
#include "shell/sdl/file_browser.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/memory/memory_map.h"
#include "shell/file_dialogs.h"

namespace fs = std::filesystem;

namespace {
struct Entry {
    std::string Name;
    bool IsFolder;
};

// PopupPending defers ImGui::OpenPopup to the next draw, which runs inside a frame, and ListStale
// does the same for ReadFolder. Selected indexes Entries and is -1 for none.
struct BrowserState {
    bool Open;
    bool PopupPending;
    FileDialogKind Kind;
    std::string Folder;
    char Name[512];
    int FilterIndex;
    std::vector<Entry> Entries;
    bool ListStale;
    int Selected;
};
BrowserState Browser;

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string StartFolder()
{
    std::error_code error;
    const fs::path here = fs::current_path(error);
    // "/" is the second choice when the working directory cannot be read.
    return DialogStartFolder(MemoryMap.RomFileName, error ? std::string("/") : here.string());
}

void ReadFolder()
{
    Browser.Entries.clear();
    // The old index would point into the previous list.
    Browser.Selected = -1;
    Browser.ListStale = false;
    std::error_code error;
    const FileFilter& filter = FileDialogFor(Browser.Kind).Filters[Browser.FilterIndex];
    // Any error, whether opening the folder or stepping through it, ends the listing quietly and
    // keeps what was read so far.
    for (fs::directory_iterator it(Browser.Folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        std::error_code statError;
        // A failed stat counts as not a folder, so that entry must then pass the file filter.
        const bool isFolder = it->is_directory(statError);
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') continue;
        // Folders skip the filter so that navigation still works.
        if (!isFolder && !MatchesPattern(name, filter.Pattern)) continue;
        Browser.Entries.push_back({name, isFolder});
    }
    // Folders come first, then names compared without case, so "b.gb" sorts before "C.gb".
    std::sort(Browser.Entries.begin(), Browser.Entries.end(), [](const Entry& a, const Entry& b) {
        if (a.IsFolder != b.IsFolder) return a.IsFolder;
        return Lower(a.Name) < Lower(b.Name);
    });
}

void EnterFolder(const fs::path& folder)
{
    std::error_code error;
    // weakly_canonical folds the ".." left by the parent step and accepts paths that do not exist;
    // on error the path is kept as given.
    const fs::path canonical = fs::weakly_canonical(folder, error);
    Browser.Folder = error ? folder.string() : canonical.string();
    // The reread waits for the next draw, so the loop that draws Entries is not disturbed
    // mid-frame.
    Browser.ListStale = true;
}

// The confirmed name as a path; "" when it names nothing usable yet (a folder was entered).
std::string Confirm()
{
    const std::string typed = Browser.Name;
    if (typed.empty()) return "";
    const fs::path path = ResolveTypedName(Browser.Folder, typed);
    std::error_code error;
    // A typed folder name is entered and the box cleared, so pressing Enter on a folder's name
    // opens it.
    if (fs::is_directory(path, error)) {
        EnterFolder(path);
        Browser.Name[0] = '\0';
        return "";
    }
    const std::string chosen = path.string();
    // Returning "" leaves the dialog open for another try.
    if (static_cast<int>(chosen.size()) >= FileDialogFor(Browser.Kind).PathBytes)
        return ""; // too long to hand on
    return chosen;
}
} // namespace

void OpenFileBrowser(FileDialogKind kind)
{
    Browser.Open = true;
    Browser.PopupPending = true;
    Browser.Kind = kind;
    Browser.FilterIndex = 0;
    Browser.Name[0] = '\0';
    EnterFolder(StartFolder());
}

bool FileBrowserOpen() { return Browser.Open; }

void DrawFileBrowser(void (*onChosen)(FileDialogKind kind, const std::string& path))
{
    if (!Browser.Open) return;
    const FileDialogModel& kind = FileDialogFor(Browser.Kind);
    if (Browser.PopupPending) {
        ImGui::OpenPopup(kind.Title);
        Browser.PopupPending = false;
    }
    if (Browser.ListStale) ReadFolder();

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(
        ImVec2(viewport->Pos.x + viewport->Size.x / 2, viewport->Pos.y + viewport->Size.y / 2),
        ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(
        ImVec2(std::min(560.0f, viewport->Size.x - 20), std::min(400.0f, viewport->Size.y - 20)),
        ImGuiCond_Appearing);
    bool stillOpen = true;
    // BeginPopupModal fails when the popup was closed elsewhere while Open was still set. That
    // case is reported once as a cancel, because Open is cleared first.
    if (!ImGui::BeginPopupModal(kind.Title, &stillOpen)) {
        if (Browser.Open) {
            Browser.Open = false;
            onChosen(Browser.Kind, "");
        }
        return;
    }
    std::string chosen;
    bool finished = false;

    ImGui::TextUnformatted(Browser.Folder.c_str());
    // Leaves two rows below the list for the name and filter line and the buttons, with at least
    // 60 pixels for the list.
    const float listHeight = ImGui::GetContentRegionAvail().y - 2 * ImGui::GetFrameHeightWithSpacing();
    if (ImGui::BeginChild("files", ImVec2(0, std::max(listHeight, 60.0f)), true)) {
        // Only a double click goes up. At the root, parent_path returns the same folder.
        if (ImGui::Selectable("..", false, ImGuiSelectableFlags_AllowDoubleClick) &&
            ImGui::IsMouseDoubleClicked(0)) {
            EnterFolder(fs::path(Browser.Folder).parent_path());
        }
        for (int i = 0; i < static_cast<int>(Browser.Entries.size()); ++i) {
            const Entry& entry = Browser.Entries[i];
            const std::string label = entry.IsFolder ? "[" + entry.Name + "]" : entry.Name;
            // IDs come from the index, so rows with the same label still get separate ImGui IDs.
            ImGui::PushID(i);
            if (ImGui::Selectable(label.c_str(), Browser.Selected == i,
                                  ImGuiSelectableFlags_AllowDoubleClick)) {
                Browser.Selected = i;
                // A single click copies a file's name into the box, and a double click confirms it
                // as if typed.
                if (!entry.IsFolder)
                    std::snprintf(Browser.Name, sizeof Browser.Name, "%s", entry.Name.c_str());
                if (ImGui::IsMouseDoubleClicked(0)) {
                    if (entry.IsFolder) {
                        EnterFolder(fs::path(Browser.Folder) / entry.Name);
                    } else {
                        chosen = Confirm();
                        finished = !chosen.empty();
                    }
                }
            }
            ImGui::PopID();
        }
    }
    ImGui::EndChild();

    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.6f);
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    if (ImGui::InputText("##name", Browser.Name, kind.PathBytes, ImGuiInputTextFlags_EnterReturnsTrue)) {
        chosen = Confirm();
        finished = !chosen.empty();
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1);
    if (ImGui::BeginCombo("##filter", kind.Filters[Browser.FilterIndex].Description)) {
        for (int i = 0; i < kind.FilterCount; ++i) {
            if (ImGui::Selectable(kind.Filters[i].Description, i == Browser.FilterIndex)) {
                Browser.FilterIndex = i;
                Browser.ListStale = true;
            }
        }
        ImGui::EndCombo();
    }
    if (ImGui::Button("OK", ImVec2(90, 0))) {
        chosen = Confirm();
        finished = !chosen.empty();
    }
    ImGui::SameLine();
    // stillOpen turns false when the title bar's close button is clicked. Escape counts only while
    // this dialog has focus.
    const bool cancelled = ImGui::Button("Cancel", ImVec2(90, 0)) || !stillOpen ||
                           (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) &&
                            ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)));
    if (finished || cancelled) {
        Browser.Open = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
    // The callback runs after EndPopup with Open already false, so it sees the browser closed.
    if (finished)
        onChosen(Browser.Kind, chosen);
    else if (cancelled)
        onChosen(Browser.Kind, "");
}
