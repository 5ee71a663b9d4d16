#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Why an image file could not be written: our nonzero code (1 no picture, 2 the file
// could not be written, 3 it could not be put in place) and the system's reason.
struct WriteFailure {
  int code;
  QString reason;
};

// Writes the image in `format` ("jpeg" at `quality` 0..100, or "bmp") under a temporary
// name beside `path`, then renames it to `path`. An existing file is never replaced and a
// failed write leaves nothing behind.
std::optional<WriteFailure> WriteImageFile(const QImage& image, const QString& path,
                                           const char* format, int quality = -1);
