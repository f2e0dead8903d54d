/*
 * Turns a fixed 32-by-32 XPM picture into the connector's icon bitmap. The row array is the only
 * data, and VarnexIcon is the only way to reach it.
 */
#include "connector/pages/ui/VarnexIcon.h"

namespace {

// The icon as XPM rows: "." transparent, "b" blue, "w" white.
const char* const kVarnexIconXpm[] = {"32 32 3 1",
                                      ". c None",
                                      "b c #1F4E8C",
                                      "w c #FFFFFF",
                                      "................................",
                                      "................................",
                                      ".....bbbbbbbbbbbbbbbbbbbbbb.....",
                                      "...bbbbbbbbbbbbbbbbbbbbbbbbbb...",
                                      "...bbbbbbbbbbbbbbbbbbbbbbbbbb...",
                                      "..bbbbbbbbbbbbbbbbbbbbbbbbbbbb..",
                                      "..bbbbbbbbbwwwbbbbwwwbbbbbbbbb..",
                                      "..bbbbbbbbbwwwbbbbwwwbbbbbbbbb..",
                                      "..bbbbbbbbbwwwbbbbwwwbbbbbbbbb..",
                                      "..bbbbbbbbbwwwbbbbwwwbbbbbbbbb..",
                                      "..bbbbbbbbbwwwbbbbwwwbbbbbbbbb..",
                                      "..bbbbbbbbbwwwbbbbwwwbbbbbbbbb..",
                                      "..bbbbbbbbbwwwbbbbwwwbbbbbbbbb..",
                                      "..bbbbbbbwwwwwwwwwwwwwwbbbbbbb..",
                                      "..bbbbbbbwwwwwwwwwwwwwwbbbbbbb..",
                                      "..bbbbbbbwwwwwwwwwwwwwwbbbbbbb..",
                                      "..bbbbbbbwwwwwwwwwwwwwwbbbbbbb..",
                                      "..bbbbbbbwwbbbbbbbbbbwwbbbbbbb..",
                                      "..bbbbbbbwwwwwwwwwwwwwwbbbbbbb..",
                                      "..bbbbbbbwwwwwwwwwwwwwwbbbbbbb..",
                                      "..bbbbbbbwwwwwwwwwwwwwwbbbbbbb..",
                                      "..bbbbbbbwwwwwwwwwwwwwwbbbbbbb..",
                                      "..bbbbbbbbbbbbbwwbbbbbbbbbbbbb..",
                                      "..bbbbbbbbbbbbbwwbbbbbbbbbbbbb..",
                                      "..bbbbbbbbbbbbbwwbbbbbbbbbbbbb..",
                                      "..bbbbbbbbbbbbbwwbbbbbbbbbbbbb..",
                                      "..bbbbbbbbbbbbbwwbbbbbbbbbbbbb..",
                                      "...bbbbbbbbbbbbwwbbbbbbbbbbbb...",
                                      "...bbbbbbbbbbbbbbbbbbbbbbbbbb...",
                                      ".....bbbbbbbbbbbbbbbbbbbbbb.....",
                                      "................................",
                                      "................................"};

} // namespace

// Parses the XPM rows again on every call, so each call builds a fresh bitmap and nothing is
// cached here. The "." entry has the colour None, so wx gives the bitmap a mask for those pixels.
// The margins and corners then stay transparent when the bitmap is drawn with its mask.
wxBitmap VarnexIcon() {
    // The header string and the rows must agree. Its width must equal each row's length, its
    // height the number of rows, and its colour count the colour lines that follow. If they
    // disagree, the bitmap does not load.
    return wxBitmap(kVarnexIconXpm);
}
