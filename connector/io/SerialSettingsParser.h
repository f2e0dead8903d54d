#pragma once

#include "connector/io/SerialSettings.h"

#include <cstdint>
#include <string>
#include <string_view>

// Reading the serial settings string ("baud=9600 parity=N stop=1 data=8 xon=off odsr=off
// octs=off dtr=on rts=on idsr=off") into SerialSettings, in the steps a port's open takes.

// The settings upper-cased with one blank appended: the form every later step searches.
std::string NormalizeSerialSettings(std::string_view settings);

// From the normalized settings, "BAUD=", "DATA=", "STOP=" and "PARITY=" (in this order, those
// present) each with its value and the blank after it, e.g. "BAUD=9600 DATA=8 STOP=1 PARITY=N ".
std::string SerialDefinitionString(std::string_view normalized);

// Fills baud rate, data bits, stop bits and parity from a definition string; false when a key holds
// a value a serial line cannot take (a key that is absent leaves its field as it was).
bool BuildLineSettings(std::string_view definition, SerialSettings& settings);

// Sets the flow-control flags of the keys "XON=", "OCTS=", "ODSR=", "RTS=", "DTR=" and "IDSR="
// that the normalized settings hold; absent keys leave their flags as they were.
void ApplyFlowControlKeys(std::string_view normalized, SerialSettings& settings);

// Records the queue sizes with XoffLim at 80 % and XonLim at 20 % of the input queue.
void SetQueueSizes(SerialSettings& settings, uint32_t inputQueue, uint32_t outputQueue);
