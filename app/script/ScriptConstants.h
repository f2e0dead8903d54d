#pragma once

#include "foundation/strings/AStr.h"

#include <JavaScriptCore/JavaScript.h>

#include <span>

// The static values of the program's global class: the thirty named constants (the last three
// assignable, of which only SendKeyStrokesMethod keeps what is assigned) and DATA and DATARAW, which
// read the sink's current packet.
std::span<const JSStaticValue> ProgramStaticValues();

// How SendKeyStrokes types, for the whole program: "1" at start, then what scripts assign.
plx::CAStr& SendKeyStrokesMethod();
