/*
 * Wraps text through wxTextWrapper and collects its output: each line is appended as it is, and
 * each break between lines adds one '\n'.
 */
#include "controls/WrapText.h"

#include <wx/textwrapper.h>

namespace {

class JoiningWrapper : public wxTextWrapper {
public:
    wxString Lines;

protected:
    void OnOutputLine(const wxString& line) override { Lines += line; }
    void OnNewLine() override { Lines += '\n'; }
};

} // namespace

wxString WrapText(wxWindow& window, const wxString& text, int width) {
    JoiningWrapper wrapper;
    wrapper.Wrap(&window, text, width);
    return wrapper.Lines;
}
