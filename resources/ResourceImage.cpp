#include "resources/ResourceImage.h"

#include <wx/log.h>
#include <wx/mstream.h>

wxImage LoadResourceImage(ResourceType type, int id) {
    const auto bytes = CurrentResourceModule().Find(type, id);
    if (!bytes || bytes->empty()) {
        return {};
    }
    // A damaged resource is reported to the caller through the result, not as a log popup.
    wxLogNull quiet;
    wxMemoryInputStream stream(bytes->data(), bytes->size());
    return wxImage(stream, wxBITMAP_TYPE_ANY);
}
