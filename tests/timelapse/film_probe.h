#pragma once

#include <QImage>
#include <QList>
#include <QString>

// What GStreamer's discoverer reads from a film file.
struct FilmFacts {
  QString error;      // "" when the file was read as a film
  QString container;  // "video/webm", "video/quicktime", ...
  QString codec;      // "video/x-vp9", "video/x-h264", ...
  qint64 durationNs = 0;
  int width = 0;
  int height = 0;
  int fpsNumerator = 0;
  int fpsDenominator = 0;
};

FilmFacts DiscoverFilm(const QString& path);

// Every frame of the film, decoded; `error` set when it could not be played to its end.
QList<QImage> DecodeFilm(const QString& path, QString* error);

// The files in a folder, hidden ones too.
QStringList FolderEntries(const QString& folder);
