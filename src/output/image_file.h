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

// The hidden name beside `path` that a file is written under until it is complete, so that
// the rename stays on one file system: ".<name>.<pid>-<n>.part". The writer's process id
// tells a later run whether the writer is still alive.
QString TemporaryPath(const QString& path);

// Whose temporary files a clean-up removes: shots' (".SS ....JPG" or ".BMP") or films'
// ("....webm" or ".mp4").
enum class TemporaryOf { Shots, Films };

// Removes, from `folder` only, the temporary files of shots or of films that runs of this
// program left behind (killed while writing): TemporaryPath names whose process is gone.
// A process writes its shots one at a time, after this clean-up, so a shot's name with this
// process's id is a dead namesake's; it may write another film meanwhile, so a film's is a
// live writer's. Shots' names from before they held the process id go too. Nothing else is
// touched and no link is followed. Returns how many were removed.
int RemoveStaleTemporaryFiles(const QString& folder, TemporaryOf kind = TemporaryOf::Shots);
