#pragma once

#include <QImage>
#include <QString>

// The text a picture of the screen shows, read by OCR (tesseract), as one line with single
// blanks; "" when nothing could be read.
QString ScreenText(const QImage& picture);

// Whether `read` (from ScreenText) holds `text`, blanks aside: OCR may add a blank (after a
// hyphen or a slash) or drop one.
bool ShowsText(const QString& read, const QString& text);
