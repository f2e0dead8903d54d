/*
 * Builds the About box from nested sizers: three titled groups of wrapped text fields are stacked
 * beside the connector's icon, with a default OK button below, and the dialog is then fitted to
 * its contents and centred on its owner. Each field takes its text from AboutTexts by position and
 * carries the FieldId of that same position.
 */
#include "connector/pages/ui/AboutBox.h"

#include "connector/pages/ui/VarnexIcon.h"
#include "platform/propframe/WxText.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {

// Border in pixels between items; the outer margins use twice this.
constexpr int kGap = 5;

// Every field wraps at the same width, so a long text breaks onto several lines instead of
// widening the dialog.
wxStaticText* NewField(wxWindow* parent, int id, const std::u16string& text, int wrapWidth) {
    auto* field = new wxStaticText(parent, id, ToWx(text));
    field->Wrap(wrapWidth);
    return field;
}

} // namespace

CAboutBox::CAboutBox(wxWindow* owner, const AboutTexts& texts)
    : CKeyboardDialog(owner, wxID_ANY, "About", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    // 200 dialog units converted with this dialog's font; only the width is used, so the height is
    // 0.
    const int wrap = ConvertDialogToPixels(wxSize(200, 0)).x;

    auto* product = new wxStaticBoxSizer(wxVERTICAL, this, "Product");
    // The fields are parented to the group's static box rather than to the dialog, as a static box
    // sizer expects.
    wxWindow* productBox = product->GetStaticBox();
    product->Add(NewField(productBox, kFileDescription, texts[0], wrap), wxSizerFlags().Border(wxALL, kGap));
    auto* version = new wxBoxSizer(wxHORIZONTAL);
    version->Add(new wxStaticText(productBox, wxID_ANY, "Version:"), wxSizerFlags().Border(wxRIGHT, kGap));
    version->Add(NewField(productBox, kProductVersion, texts[1], wrap));
    product->Add(version, wxSizerFlags().Border(wxALL, kGap));

    auto* copyright = new wxStaticBoxSizer(wxVERTICAL, this, "Copyright Information");
    wxWindow* copyrightBox = copyright->GetStaticBox();
    copyright->Add(NewField(copyrightBox, kLegalCopyright, texts[2], wrap),
                   wxSizerFlags().Border(wxALL, kGap));
    copyright->Add(NewField(copyrightBox, kCompanyName, texts[3], wrap), wxSizerFlags().Border(wxALL, kGap));

    auto* comments = new wxStaticBoxSizer(wxVERTICAL, this, "Comments");
    comments->Add(NewField(comments->GetStaticBox(), kComments, texts[4], wrap),
                  wxSizerFlags().Border(wxALL, kGap));

    auto* groups = new wxBoxSizer(wxVERTICAL);
    groups->Add(product, wxSizerFlags().Expand());
    groups->Add(copyright, wxSizerFlags().Expand().Border(wxTOP, kGap));
    groups->Add(comments, wxSizerFlags().Expand().Border(wxTOP, kGap));

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(new wxStaticBitmap(this, wxID_ANY, VarnexIcon()), wxSizerFlags().Border(wxALL, kGap * 2));
    // Only the groups column takes proportion 1, so the icon keeps its natural size while the
    // groups take any extra width.
    body->Add(groups, wxSizerFlags(1).Expand().Border(wxALL, kGap * 2));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(body, wxSizerFlags(1).Expand());
    auto* ok = new wxButton(this, wxID_OK, "OK");
    // The default button is the one that Enter activates.
    ok->SetDefault();
    top->Add(ok, wxSizerFlags().Centre().Border(wxBOTTOM, kGap * 2));
    // The dialog is fitted to the sizers' best size first, so CentreOnParent centres its final
    // size.
    SetSizerAndFit(top);
    CentreOnParent();
}
