#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CDravikDoc;
class wxWindow;

// The configuration and information dialogs that the view's commands open, as entry points that
// the dialogs' library fills at start-up. A command whose entry is empty stays disabled.
struct DialogEntryPoints {
    // Modal dialogs on the document: Interface, Data Packets, Logfile, Preferences. They return the
    // dialog's result and mark the document modified when they change it.
    using DocumentDialog = std::function<int(wxWindow* parent, CDravikDoc& document)>;

    DocumentDialog interfaceSettings;
    DocumentDialog dataPackets;
    DocumentDialog logFile;
    DocumentDialog preferences;
    // The script editor opens at `section` and leaves the section it was closed at there.
    std::function<int(wxWindow* parent, CDravikDoc& document, int& section)> scriptEditor;
    // The hot-key dialog; it may open the script editor through `openScriptEditorAt`.
    std::function<int(wxWindow* parent, CDravikDoc& document,
                      const std::function<void(int)>& openScriptEditorAt)>
        hotKey;
    // Test data: true with the text on OK.
    std::function<bool(wxWindow* parent, std::string& text)> testData;
    std::function<void(wxWindow* parent)> about;
    // The update check with the product name, the four version numbers, the product and language.
    std::function<void(wxWindow* parent, const char* product, const int32_t (&version)[4],
                       int32_t productIndex, int32_t languageIndex)>
        checkForUpdate;
};

// The program's version, as the update check and the About box show it.
inline constexpr int32_t kProgramVersion[4] = {2, 4, 6, 19577};
inline constexpr int32_t kUpdateProductIndex = 4;
inline constexpr int32_t kUpdateLanguageIndex = 1;
// The maker's web site, opened by the Help menu and shown by the About box.
inline constexpr const char* kWebSiteAddress = "https://www.calvaro.example/dravik";
