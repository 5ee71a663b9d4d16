#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A dimension in force: the first number of "320x240" is the height, the second the width.
// Both stay text, the way the settings and the main window's tags keep them.
struct Dimension {
  QString height;
  QString width;

  bool operator==(const Dimension&) const = default;
};

// The main window's Frame2 "Tag", the fixed prefix of its caption.
inline constexpr const char* kFrame2Tag = "Image Dimensions - ";

// The twenty entries of the preset list, in the order the list is filled.
const QStringList& PresetDimensions();

// "height" + "x" + "width", e.g. "320x240".
QString DimensionText(const Dimension& dimension);

// The leading decimal number of the text (leading blanks skipped, reading stops at the
// first character that does not belong to the number, none gives 0), rounded half to
// even into a 16-bit signed integer. Throws AppError("Overflow") outside that range.
qint16 DimensionValue(const QString& text);

// Reads a preset text the way the preset list does: the first number from the first
// three characters when the first four hold an "x", else from the first four; the second
// number from everything after the first "x". Throws AppError("Overflow").
Dimension ParsePreset(const QString& text);

// The main window's Frame2 caption in its three forms.
QString LoadCaption(const QString& tag, const Dimension& dimension);    // " x "
QString PresetCaption(const QString& tag, const Dimension& dimension);  // " x  Width: "
QString DialogCaption(const QString& tag, const Dimension& dimension);  // " x Width: "

// A number typed into the custom dimension dialog: a whole number from 1 to 20000, blanks
// around it ignored. Anything else gives no value.
std::optional<int> CustomDimensionValue(const QString& text);
