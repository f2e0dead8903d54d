#pragma once

class wxListCtrl;

// The protocol list's columns "Type", "Date", "Time" and "Data / Message". Their widths were
// chosen in pixels for an 8-point dialog font; they are taken in proportion to the list's own
// font, so that a date and a time show whole at any font size, and "Data / Message" fills the rest
// of the list's width, also when the list is resized.
namespace protocol_columns {

// Replaces the list's columns (and lines) with the protocol's four.
void SetUp(wxListCtrl& list);

} // namespace protocol_columns
