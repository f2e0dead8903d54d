#pragma once

#include "resources/ResourceModule.h"

#include <wx/image.h>

// Decodes an image resource of the current resource module (any format wx has a handler
// for). The result is not Ok() when the resource is missing or cannot be decoded.
wxImage LoadResourceImage(ResourceType type, int id);
