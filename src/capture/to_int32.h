#pragma once

#include <QString>

// A setting or tag text as a 32-bit integer, the way the dimensions are read at each use:
// blanks around it are ignored and a fraction rounds half to even. Throws AppError
// "Type mismatch" for a text that is not a number (infinity and NaN included) and
// "Overflow" for one out of range.
int ToInt32(const QString& text);
