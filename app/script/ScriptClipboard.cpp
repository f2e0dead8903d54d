/*
 * Puts text on the clipboard and reads text from it for scripts, converting between the ANSI code
 * page and the toolkit's strings. Each try opens and closes the clipboard itself, so nothing stays
 * held between tries.
 */
#include "app/script/ScriptClipboard.h"

#include "app/WxAnsiText.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

void PauseAfterTry(int delayMs) {
    if (delayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    }
}

} // namespace

bool CopyTextToClipboard(const std::string& text, int retries, int delayMs) {
    const int tries = std::max(retries, 0) + 1;
    for (int i = 0; i < tries; ++i) {
        bool copied = false;
        if (wxTheClipboard->Open()) {
            copied = wxTheClipboard->SetData(new wxTextDataObject(AnsiToWx(text)));
            wxTheClipboard->Close();
        }
        // The pause follows every try, a successful one too: with retries 2 and delayMs 50, a copy
        // that works at the first try still returns only after 50 ms.
        PauseAfterTry(delayMs);
        if (copied) {
            return true;
        }
    }
    return false;
}

std::string GetTextFromClipboard(int retries, int delayMs) {
    const int tries = std::max(retries, 0) + 1;
    std::string text;
    // A clipboard holding empty text is tried again, just like one that failed to open.
    for (int i = 0; i < tries && text.empty(); ++i) {
        if (wxTheClipboard->Open()) {
            wxTextDataObject data;
            if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data)) {
                text = WxToAnsi(data.GetText());
            }
            wxTheClipboard->Close();
        }
        PauseAfterTry(delayMs);
    }
    return text;
}
