#pragma once

#include <QList>
#include <QString>
#include <optional>

// The containers and codecs a film can be written in.
enum class FilmFormat {
  WebM,  // VP9, or VP8 where there is no VP9 encoder
  Mp4,   // H.264
};

// The formats whose GStreamer encoder and muxer are installed, WebM first.
QList<FilmFormat> InstalledFilmFormats();

// "WebM" or "MP4", as a person picks it.
QString FilmFormatName(FilmFormat format);

// ".webm" or ".mp4".
QString FilmExtension(FilmFormat format);

// The format a file name's extension (any case) asks for; nothing for another extension.
std::optional<FilmFormat> FilmFormatOfPath(const QString& path);

// The GStreamer elements that write the format here, encoder first (an H.264 encoder may
// need a parser before the muxer), then the muxer; empty when one is not installed.
QList<QByteArray> FilmElements(FilmFormat format);
