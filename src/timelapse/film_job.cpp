#include "timelapse/film_job.h"

#include <QThread>

FilmJob::FilmJob(FilmRequest request, QObject* parent)
    : QObject(parent), request_(std::move(request)) {}

FilmJob::~FilmJob() {
  if (!thread_) return;
  cancel();
  thread_->wait();
  delete thread_;
}

void FilmJob::start() {
  thread_ = QThread::create([this] {
    const FilmResult result =
        MakeFilm(request_, cancelled_, [this](int done, int total) { emit progress(done, total); });
    emit finished(result);
  });
  thread_->start();
}

void FilmJob::cancel() { cancelled_ = true; }

bool FilmJob::running() const { return thread_ && thread_->isRunning(); }
