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

enum class Existing { Keep, Replace };

// Writes the image in `format` ("jpeg" at `quality` 0..100, or "bmp") under a temporary
// name beside `path`, then renames it to `path`. With Existing::Keep an existing file is
// never replaced. A failed or interrupted write leaves nothing behind.
std::optional<WriteFailure> WriteImageFile(const QImage& image, const QString& path,
                                           const char* format, int quality = -1,
                                           Existing existing = Existing::Keep);

// Removes, from `folder` only, the temporary shot files that runs of this program left
// behind (killed while writing): hidden ".SS ....JPG.<pid>-<n>.part" names whose process
// is gone. Nothing else is touched. Returns how many were removed.
int RemoveStaleTemporaryFiles(const QString& folder);
