/*
 * Makes a time-lapse film from shot files. MakeFilm checks the request, sizes the frame from the
 * most common shot size, encodes into a temporary file beside the output through FilmEncoder, and
 * renames it into place only after the encoder finished. A shot that cannot be read whole is
 * skipped and counted, and cancellation is checked before each shot. FilmReport and FilmLengthText
 * turn the result into the closing message.
 */
#include "timelapse/make_film.h"

#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "core/bmp_data.h"
#include "core/jpeg_data.h"
#include "output/image_file.h"
#include "output/shot_name.h"
#include "timelapse/film_encoder.h"
#include "timelapse/film_frames.h"

namespace {

// Fills fps and output, which FilmReport needs, beside the error; the outcome stays at
// FilmResult's default.
FilmResult Failed(const FilmRequest& request, const QString& error) {
  FilmResult result;
  result.error = error;
  result.fps = request.fps;
  result.output = request.output;
  return result;
}

FilmResult Cancelled(const FilmRequest& request) {
  FilmResult result = Failed(request, {});
  result.outcome = FilmResult::Outcome::Cancelled;
  return result;
}

// Whether the bytes hold the whole picture: the decoders fill in what a cut-off JPEG or
// BMP lacks and call it a success.
bool Complete(const QByteArray& bytes, const QByteArray& format) {
  if (format == "jpeg") return IsCompleteJpeg(bytes);
  if (format == "bmp") return IsCompleteBmp(bytes);
  return true;
}

// The shot, already reduced to fit the frame where the decoder can do that cheaply (JPEG
// decodes at a fraction of its size); a null image when it cannot be read or is not whole.
QImage ReadShot(const QString& path, const QSize& frameSize) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Read once, both to check and to decode.
  QByteArray bytes = file.readAll();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The reader detects the format from the bytes, not the file name, so a misnamed file is still
  // checked by its real format.
  if (!Complete(bytes, reader.format())) return {};
  const QSize size = reader.size();
  // Only shrinks: a 4000×3000 JPEG for a 1280×720 frame decodes at 960×720, and smaller shots are
  // read as they are for Letterbox to scale.
  if (size.isValid() && (size.width() > frameSize.width() || size.height() > frameSize.height())) {
    // expandedTo keeps a very thin picture from being scaled to zero pixels on one side.
    reader.setScaledSize(size.scaled(frameSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  }
  return reader.read();
}

QString NoneReadable(qsizetype shots) {
  return shots == 1 ? QStringLiteral("The shot cannot be read.")
                    : QStringLiteral("None of the %1 shots can be read.").arg(shots);
}

// The film while it is written, under a temporary name beside it. Removed unless it was
// put in place; a killed run's is removed before the next film in its folder.
class PartFile {
 public:
  explicit PartFile(const QString& output) : file_(TemporaryPath(output)) {}
  // Only a file this object created is removed, never one that was already there when open() was
  // called.
  ~PartFile() {
    if (opened_ && !placed_) file_.remove();
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  bool open() {
    // NewOnly fails when the temporary name already exists instead of writing over it.
    opened_ = file_.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    return opened_;
  }
  QString path() const { return file_.fileName(); }
  QString errorString() const { return file_.errorString(); }
  // Makes the data durable, then gives it its name; an existing file is never replaced.
  bool place(const QString& output) {
    // fsync runs first, so the final name never points at data not yet on disk.
    placed_ = ::fsync(file_.handle()) == 0 && file_.rename(output);
    return placed_;
  }

 private:
  QFile file_;
  bool opened_ = false;
  bool placed_ = false;
};

// "1 frame", "2 frames".
QString Count(int number, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(number).arg(QLatin1String(number == 1 ? one : many));
}

}  // namespace

FilmResult MakeFilm(const FilmRequest& request, const std::atomic<bool>& cancel,
                    const FilmProgress& progress) {
  // Every check that needs no shot comes first, so a bad request fails before any file is opened.
  if (request.fps < kMinFilmFps || request.fps > kMaxFilmFps) {
    return Failed(request, QStringLiteral("The frames per second must be a whole number from "
                                          "%1 to %2.")
                               .arg(kMinFilmFps)
                               .arg(kMaxFilmFps));
  }
  const std::optional<FilmFormat> format = FilmFormatOfPath(request.output);
  if (!format) {
    return Failed(
        request,
        QStringLiteral("The film's name must end in .webm or .mp4: %1").arg(request.output));
  }
  if (!InstalledFilmFormats().contains(*format)) {
    return Failed(request, QStringLiteral("%1 films cannot be made here: no GStreamer encoder "
                                          "for them is installed.")
                               .arg(FilmFormatName(*format)));
  }
  if (request.shots.isEmpty()) {
    return Failed(request, QStringLiteral("There are no shots to film."));
  }
  const QFileInfo output(request.output);
  // isSymLink also catches a dangling link, which exists() reports as absent.
  if (output.exists() || output.isSymLink()) {
    return Failed(request, QStringLiteral("%1 already exists.").arg(request.output));
  }

  QList<QSize> sizes;
  for (const QString& shot : request.shots) {
    // Only the headers are read here; an unreadable shot gives an invalid size, which CommonSize
    // ignores.
    if (cancel) return Cancelled(request);
    sizes.append(QImageReader(shot).size());
  }
  const QSize common = CommonSize(sizes);
  if (!common.isValid()) {
    return Failed(request, NoneReadable(request.shots.size()));
  }
  const QSize frameSize = FilmFrameSize(common);

  RemoveStaleTemporaryFiles(output.absolutePath(), TemporaryOf::Films);
  PartFile part(request.output);
  if (!part.open()) {
    return Failed(request, QStringLiteral("The film cannot be written in %1: %2")
                               .arg(output.absolutePath(), part.errorString()));
  }
  QString error;
  std::unique_ptr<FilmEncoder> encoder =
      FilmEncoder::Start(*format, frameSize, request.fps, part.path(), &error);
  // From here every early return removes the part file, and the encoder, declared later, is
  // destroyed first.
  if (!encoder) return Failed(request, QStringLiteral("The film cannot be made: %1").arg(error));

  FilmResult result = Failed(request, {});
  const int total = request.shots.size();
  for (int done = 0; done < total; ++done) {
    if (cancel) return Cancelled(request);
    const QImage shot = ReadShot(request.shots.at(done), frameSize);
    // An unreadable or cut-off shot is counted and skipped; only an encoder failure ends the film
    // early.
    if (shot.isNull()) {
      ++result.skipped;
    } else if (encoder->Add(Letterbox(shot, frameSize), &error)) {
      ++result.framesWritten;
    } else {
      result.error = QStringLiteral("The film cannot be made: %1").arg(error);
      return result;
    }
    // Skipped shots count as done too: after the third of ten shots the progress reads 3 of 10
    // whether or not it was written.
    if (progress) progress(done + 1, total);
  }
  // With every shot skipped nothing is finished, and the part file goes on return.
  if (result.framesWritten == 0) {
    result.error = NoneReadable(total);
    return result;
  }
  if (!encoder->Finish(&error)) {
    result.error = QStringLiteral("The film cannot be made: %1").arg(error);
    return result;
  }
  // Destroying the encoder closes filesink's file before the part file is synced and renamed.
  encoder.reset();
  if (!part.place(request.output)) {
    result.error = QStringLiteral("The film cannot be put in place as %1: %2")
                       .arg(request.output, part.errorString());
    return result;
  }
  result.outcome = FilmResult::Outcome::Complete;
  return result;
}

QString FilmLengthText(int frames, int fps) {
  // Under a minute keeps two decimals, so 45 frames at 30 fps give 1.50 seconds; longer films
  // round to whole seconds, so 3725 s reads 1 h 2 min 5 s.
  const double seconds = double(frames) / fps;
  if (seconds < 60) return QStringLiteral("%1 seconds").arg(seconds, 0, 'f', 2);
  const qint64 whole = qRound64(seconds);
  if (whole < 3600) return QStringLiteral("%1 min %2 s").arg(whole / 60).arg(whole % 60);
  return QStringLiteral("%1 h %2 min %3 s").arg(whole / 3600).arg(whole / 60 % 60).arg(whole % 60);
}

QString FilmReport(const FilmResult& result) {
  switch (result.outcome) {
    case FilmResult::Outcome::Cancelled:
      return QStringLiteral("The film was cancelled; no file was written.");
    case FilmResult::Outcome::Failed:
      return result.error;
    case FilmResult::Outcome::Complete:
      break;
  }
  QString report =
      QStringLiteral("The film is complete: %1, %2 at %3, in %4.")
          .arg(Count(result.framesWritten, "frame", "frames"),
               FilmLengthText(result.framesWritten, result.fps),
               Count(result.fps, "frame per second", "frames per second"), result.output);
  if (result.skipped == 1) {
    report += QStringLiteral(" 1 shot could not be read and was left out.");
  } else if (result.skipped > 1) {
    report += QStringLiteral(" %1 shots could not be read and were left out.").arg(result.skipped);
  }
  return report;
}

QString DefaultFilmPath(const QString& folder, const QDateTime& first, const QDateTime& last,
                        FilmFormat format) {
  const QString stamp = QStringLiteral("yyyy-MM-dd HH-mm-ss");
  // The stamp has no colons, so the name also works on file systems that refuse them.
  return JoinFolder(folder,
                    QStringLiteral("Time-lapse %1 to %2%3")
                        .arg(first.toString(stamp), last.toString(stamp), FilmExtension(format)));
}
