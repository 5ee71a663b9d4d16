#pragma once

#include <QString>

#include <optional>

// The number a whole text holds, blanks around it ignored ("  2.5 ", "-3", "1e3"). Text
// that is not one number, and infinity or NaN, give no value.
std::optional<double> ParseNumber(const QString& text);

// The number rounded to the nearest whole number, a half to the even neighbour (2.5 gives
// 2, 3.5 gives 4); no value when the result lies outside minimum to maximum.
std::optional<int> RoundToInt(double number, int minimum, int maximum);
