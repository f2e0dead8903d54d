#pragma once

// The level of a line of the script log and of a notification to the operator.
enum class ScriptMessageLevel : int {
    Info = 0,
    Warning = 1,
    Error = 2,
};
