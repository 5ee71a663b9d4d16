#pragma once

#include <QObject>

#include <atomic>

#include "core/hand_over.h"
#include "timelapse/make_film.h"

// Makes one film on a thread of its own, so that the window's thread never waits for a shot
// or the encoder. Its signals arrive on the thread that owns the job.
class FilmJob : public QObject {
  Q_OBJECT

 public:
  explicit FilmJob(FilmRequest request, QObject* parent = nullptr);
  // Cancels a film still being made and waits for its thread to end: no file is left.
  ~FilmJob() override;

  // Starts the film; call once.
  void start();
  // Stops the film at the next shot; safe from any thread.
  void cancel();
  // True from start() until the film is complete, cancelled or failed.
  bool running() const;

 signals:
  void progress(int done, int total);
  // Emitted once, when the film is complete, cancelled or failed.
  void finished(const FilmResult& result);

 private:
  FilmRequest request_;
  std::atomic<bool> cancelled_{false};
  HandedWork film_;
};
