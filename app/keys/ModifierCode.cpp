/*
 * Maps a script's modifier code onto three switches by checking ranges, highest first.
 */
#include "app/keys/ModifierCode.h"

void DecodeModifiers(int code, int* shift, int* ctrl, int* alt) {
    if (code > 30) {
        *shift = *ctrl = *alt = 1;
        return;
    }
    if (code >= 21) {
        // For example, 23 gives 3, so ctrl and alt; 30 gives 0 and 25 gives 5, so neither sets
        // anything.
        switch (code % 10) {
        case 1:
            *shift = *ctrl = 1;
            break;
        case 2:
            *shift = *alt = 1;
            break;
        case 3:
            *ctrl = *alt = 1;
            break;
        default:
            break;
        }
        return;
    }
    switch (code) {
    case 10:
        *shift = 1;
        break;
    case 11:
        *ctrl = 1;
        break;
    case 12:
        *alt = 1;
        break;
    default:
        break;
    }
}
