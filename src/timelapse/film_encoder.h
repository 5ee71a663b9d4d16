#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

#include "timelapse/film_format.h"

typedef struct _GstBus GstBus;
typedef struct _GstElement GstElement;

// One GStreamer pipeline that encodes frames into a film file:
// appsrc ! videoconvert ! encoder [! parser] ! muxer ! filesink.
// The encoder works on GStreamer's own thread while the caller prepares the next frame.
class FilmEncoder {
 public:
  // Starts writing `path` at `size` and `fps`; nullptr with `error` set on failure.
  static std::unique_ptr<FilmEncoder> Start(FilmFormat format, const QSize& size, int fps,
                                            const QString& path, QString* error);

  // Stops at once; a film not finished is left incomplete.
  ~FilmEncoder();
  FilmEncoder(const FilmEncoder&) = delete;
  FilmEncoder& operator=(const FilmEncoder&) = delete;

  // Queues the next frame (Format_RGB32, the size given at the start); waits while the
  // encoder is several frames behind. False with `error` set when the pipeline failed.
  bool Add(const QImage& frame, QString* error);
  // Ends the stream and waits until the file is complete; false with `error` set on failure.
  bool Finish(QString* error);

 private:
  FilmEncoder(GstElement* pipeline, GstElement* source, int fps, qsizetype frameBytes);
  // The error waiting on the bus within `wait` nanoseconds, or "".
  QString Failure(quint64 wait);

  GstElement* pipeline_;
  GstElement* source_;
  GstBus* bus_;
  int fps_;
  qsizetype frameBytes_;
  quint64 frames_ = 0;
};
