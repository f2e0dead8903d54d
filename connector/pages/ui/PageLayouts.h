#pragma once

class wxWindow;

// The controls of the two pages, with their ids and texts, in a page of 271 x 136 dialog units.
void BuildConnectionLayout(wxWindow& page);
void BuildTransmissionLayout(wxWindow& page);
