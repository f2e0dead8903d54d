#pragma once

#include "config_ui/script_editor/ListItem.h"
#include "foundation/core/PtrVector.h"
#include "foundation/strings/AStr.h"

// One category of the library: its tree path, levels separated by "\", and its entries in file
// order.
struct CategoryItem {
    plx::CAStr path;
    plx::CPtrVector<ListItem> entries;
};
