#pragma once

#include <QRect>
#include <QtGlobal>

// Window designs are in twips: 15 twips make a pixel at 96 dpi (Qt scales pixels on
// high-dpi screens). Lengths round to the nearest pixel.
inline int TwipsToPixels(int twips) { return qRound(twips / 15.0); }

inline QRect TwipsRect(int left, int top, int width, int height) {
  return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}
