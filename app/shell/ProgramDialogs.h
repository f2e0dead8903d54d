#pragma once

#include "app/shell/DialogEntryPoints.h"

// The entry points of the configuration dialogs built so far; the others stay empty, which keeps
// their commands disabled.
DialogEntryPoints ProgramDialogs();
