/*
 * Runs MakeFilm through HandOver off the owner's thread and relays its progress and result as
 * signals; an atomic flag carries cancellation across.
 */
#include "timelapse/film_job.h"

FilmJob::FilmJob(FilmRequest request, QObject* parent)
    : QObject(parent), request_(std::move(request)) {}

// Cancelling first lets the wait end at the next shot.
FilmJob::~FilmJob() {
  cancel();
  film_.wait();
}

void FilmJob::start() {
  film_ = HandOver(
      this,
      [this, request = request_] {
        return MakeFilm(request, cancelled_, [this](int done, int total) { emit progress(done, total); });
      },
      [this](const FilmResult& result) { emit finished(result); });
}

void FilmJob::cancel() { cancelled_ = true; }

bool FilmJob::running() const { return film_.running(); }
