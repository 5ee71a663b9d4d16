#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

#include "timelapse/film_format.h"

inline constexpr int kMinFilmFps = 1;
inline constexpr int kMaxFilmFps = 60;
inline constexpr int kDefaultFilmFps = 25;

// What to film: the shots in the film's order, the film file (its extension, ".webm" or
// ".mp4", chooses the format) and the frames per second.
struct FilmRequest {
  QStringList shots;
  QString output;
  int fps = kDefaultFilmFps;
};

struct FilmResult {
  enum class Outcome { Complete, Cancelled, Failed };
  Outcome outcome = Outcome::Failed;
  QString error;  // why it failed, as a sentence
  int framesWritten = 0;
  int skipped = 0;  // shots that could not be read
  int fps = kDefaultFilmFps;
  QString output;
};

// Shots done (written or skipped) of all.
using FilmProgress = std::function<void(int done, int total)>;

// Makes the film: every shot scaled to the size most of them have, keeping proportions on
// black; a shot that cannot be read, or whose file is not whole, is skipped and counted.
// The film is written under a temporary name beside `output` and renamed when complete; an
// existing file is never replaced. A cancel (`cancel` set from any thread) or a failure
// leaves no file, and the temporary films that killed runs left in the folder go first.
// Waits for files and the encoder: never call it on the window's thread.
FilmResult MakeFilm(const FilmRequest& request, const std::atomic<bool>& cancel,
                    const FilmProgress& progress = {});

// How long `frames` last at `fps`: "1.96 seconds", "3 min 20 s", "1 h 0 min 5 s".
QString FilmLengthText(int frames, int fps);

// What a person reads at the end: frames written, the film's length and where it is, and
// how many shots were left out; or why there is no film.
QString FilmReport(const FilmResult& result);

// "<folder>/Time-lapse 2026-12-12 16-22-33 to 2026-12-13 08-00-00.webm": after the first
// and the last shot's times, with the format's extension.
QString DefaultFilmPath(const QString& folder, const QDateTime& first, const QDateTime& last,
                        FilmFormat format);
