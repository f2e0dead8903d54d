#include "resources/ResourceImage.h"

#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/mstream.h>

wxImage LoadResourceImage(ResourceType type, int id) {
    const auto bytes = CurrentResourceModule().Find(type, id);
    if (!bytes || bytes->empty()) {
        return {};
    }
    // A damaged resource is reported to the caller through the result, not as a log popup.
    wxLogNull quiet;
    // Icons are PNG files with transparency; wx registers only the BMP decoder by itself.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
        wxImage::AddHandler(new wxPNGHandler);
    }
    wxMemoryInputStream stream(bytes->data(), bytes->size());
    return wxImage(stream, wxBITMAP_TYPE_ANY);
}
