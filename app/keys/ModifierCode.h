#pragma once

// The modifier code of scripts (SHIFT 10, CTRL 11, ALT 12 and their sums) as three switches: sets
// to 1 the switches that the code selects and leaves the others as they are. Within 21 to 30 only
// the last digit counts (1 shift and ctrl, 2 shift and alt, 3 ctrl and alt, others none); above 30
// all three; any other code none.
void DecodeModifiers(int code, int* shift, int* ctrl, int* alt);
