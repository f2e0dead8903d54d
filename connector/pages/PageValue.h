#pragma once

#include "platform/com/ComTypes.h"

#include <span>
#include <string>
#include <variant>

// A value a property page edits: a text, or a number (booleans as -1 and 0).
using PageValue = std::variant<LONG, std::u16string>;

enum class PageValueKind { Text, Number, Flag };

// One property of a page: its DISPID and how its value travels through IDispatch.
struct PageProperty {
    DISPID dispid;
    PageValueKind kind;
};

using PageProperties = std::span<const PageProperty>;
