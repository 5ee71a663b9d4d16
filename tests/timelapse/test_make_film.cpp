/*
 * Tests MakeFilm from end to end. Each test writes the shot series into a fresh folder and lists
 * it in time order, then reads the film back through GStreamer. A frame's number is read from its
 * centre colour, and whether it is letterboxed is read from a pixel near its top. Other tests
 * check cancellation, skipped shots, the removal of temporary files left by ended writers,
 * FilmJob's threads, refused requests, and the length, report and default-name texts.
 */
#include <gst/gst.h>
#include <sys/stat.h>

#include <QtTest>

#include "film_probe.h"
#include "output/shot_name.h"
#include "shot_series.h"
#include "support/test_env.h"
#include "timelapse/film_job.h"
#include "timelapse/make_film.h"
#include "timelapse/shot_list.h"

namespace {

// The series in a save folder and an empty folder for films.
struct Series {
  // Listing with en_US lets the regional names tell their times, so paths come out in time order.
  // They include the corrupt shot, whose name tells a time, which makes 51 paths.
  Series() {
    QDir(env.root()).mkpath("shots");
    QDir(env.root()).mkpath("films");
    if (!ShotSeries::Write(shots)) qFatal("cannot write the shot series");
    for (const ShotFile& shot : ListShots(shots, QLocale("en_US"))) paths << shot.path;
  }

  // output is always under the films folder; shots is every listed path unless a test replaces it.
  FilmRequest Request(const QString& name, int fps = kDefaultFilmFps) const {
    return {paths, JoinFolder(films, name), fps};
  }

  // env must be declared first: members are initialised in declaration order, and shots and films
  // call env.root().
  TestEnvironment env;
  QString shots = env.root() + "/shots";
  QString films = env.root() + "/films";
  QStringList paths;
};

// Black bars come back from lossy coding near black rather than exactly black, so each channel
// below 32 counts as dark.
bool Dark(const QColor& colour) {
  return colour.red() < 32 && colour.green() < 32 && colour.blue() < 32;
}

// The frame numbers the film's frames tell, in its order, with the letterbox checked on the way.
QList<int> FramesOf(const QString& film, QString* problem) {
  QString error;
  const QList<QImage> frames = DecodeFilm(film, &error);
  if (!error.isEmpty()) *problem = "decoding: " + error;
  QList<int> numbers;
  for (const QImage& frame : frames) {
    const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    const int number = ShotSeries::FrameOfColour(centre);
    numbers << number;
    const QColor top = frame.pixelColor(frame.width() / 2, 4);
    const bool barred = number >= 0 && ShotSeries::IsWide(number);
    if (barred != Dark(top) && problem->isEmpty()) {
      *problem = QString("frame %1: top %2, centre %3").arg(number).arg(top.name(), centre.name());
    }
  }
  return numbers;
}

// gst_element_factory_find returns a reference that the caller owns; only its existence is needed,
// so it is dropped at once.
bool ElementInstalled(const char* name) {
  GstElementFactory* factory = gst_element_factory_find(name);
  if (factory) gst_object_unref(factory);
  return factory != nullptr;
}

// The frame numbers 0 to count-1, the order a complete film should tell.
QList<int> Upto(int count) {
  QList<int> numbers;
  for (int i = 0; i < count; ++i) numbers << i;
  return numbers;
}

// The id of a process that has ended.
qint64 EndedProcess() {
  // Waiting for the process to finish means the pid returned belonged to a process that has
  // exited, which the temporary-file test treats as a dead writer.
  QProcess process;
  process.start("true", QStringList());
  if (!process.waitForStarted()) qFatal("cannot start true");
  const qint64 pid = process.processId();
  process.waitForFinished();
  return pid;
}

// The file is flushed and closed when the QFile goes out of scope.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class MakeFilmTest : public QObject {
  Q_OBJECT

 private slots:
  // The usual mask: a film others may read.
  void initTestCase() { umask(022); }
  // With mask 022 the film is expected to be readable by group and others but writable only by its
  // owner.
  void filmsEveryShotInTimeOrder_data();
  void filmsEveryShotInTimeOrder();
  void mp4WhereH264IsInstalled();
  void cancelHalfWayLeavesNoFile();
  void shotsCutOffAreSkippedAndCounted();
  void aKilledFilmsTemporaryFileGoesBeforeTheNextFilm();
  void jobRunsOffTheCallersThreadAndCanBeCancelled_data();
  void jobRunsOffTheCallersThreadAndCanBeCancelled();
  void refusals_data();
  void refusals();
  void lengthText_data();
  void lengthText();
  void report_data();
  void report();
  void defaultPathNamesTheFirstAndLastShot();
};

void MakeFilmTest::filmsEveryShotInTimeOrder_data() {
  QTest::addColumn<int>("fps");
  QTest::newRow("25 fps") << 25;
  QTest::newRow("7 fps") << 7;
}

// Progress is reported once for each listed shot, the unreadable one included, so the calls run
// 1/51 up to 51/51. The expected length at 25 fps is 50e9/25 = 2,000,000,000 ns with a tolerance
// of 20,000,000 ns; at 7 fps it is 7,142,857,142 ns within 71,428,571 ns.
void MakeFilmTest::filmsEveryShotInTimeOrder() {
  QFETCH(int, fps);
  Series series;
  QCOMPARE(series.paths.size(), ShotSeries::kFrames + 1);  // with the corrupt one
  QList<QPair<int, int>> progress;
  const std::atomic<bool> cancel{false};
  const FilmResult result =
      MakeFilm(series.Request("night.webm", fps), cancel, [&](int done, int total) {
        progress.append({done, total});
      });
  QCOMPARE(int(result.outcome), int(FilmResult::Outcome::Complete));
  QCOMPARE(result.framesWritten, ShotSeries::kFrames);
  QCOMPARE(result.skipped, 1);
  QCOMPARE(progress.size(), series.paths.size());
  for (int i = 0; i < progress.size(); ++i) {
    QCOMPARE(progress.at(i), qMakePair(i + 1, int(series.paths.size())));
  }
  QCOMPARE(FolderEntries(series.films), QStringList{"night.webm"});

  const QString film = JoinFolder(series.films, "night.webm");
  QCOMPARE(QFileInfo(film).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadUser | QFileDevice::WriteUser |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther);
  const FilmFacts facts = DiscoverFilm(film);
  QVERIFY2(facts.error.isEmpty(), qPrintable(facts.error));
  QCOMPARE(facts.container, QString("video/webm"));
  // Either VP encoder may be the one installed, so either codec is accepted.
  QVERIFY2(facts.codec == "video/x-vp9" || facts.codec == "video/x-vp8", qPrintable(facts.codec));
  // 40 of the 50 frames are 320x240, so that size wins over the ten wide frames.
  QCOMPARE(QSize(facts.width, facts.height), ShotSeries::kCommonSize);
  // Comparing the products tests the ratio numerator/denominator against fps without any division.
  QCOMPARE(facts.fpsNumerator * 1, fps * facts.fpsDenominator);
  const qint64 expectedNs = qint64(ShotSeries::kFrames) * 1000000000 / fps;
  const qint64 halfFrameNs = 500000000 / fps;
  QVERIFY2(qAbs(facts.durationNs - expectedNs) < halfFrameNs,
           qPrintable(QString("%1 ns, not %2").arg(facts.durationNs).arg(expectedNs)));

  QString problem;
  QCOMPARE(FramesOf(film, &problem), Upto(ShotSeries::kFrames));
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Skipped unless an H.264 encoder exists to write the film and a decoder exists to read it back.
void MakeFilmTest::mp4WhereH264IsInstalled() {
  if (!InstalledFilmFormats().contains(FilmFormat::Mp4)) {
    QSKIP("no GStreamer H.264 encoder is installed here");
  }
  if (!ElementInstalled("avdec_h264") && !ElementInstalled("openh264dec")) {
    QSKIP("no GStreamer H.264 decoder is installed here to read the film back");
  }
  Series series;
  const std::atomic<bool> cancel{false};
  const FilmResult result = MakeFilm(series.Request("night.mp4"), cancel);
  QCOMPARE(int(result.outcome), int(FilmResult::Outcome::Complete));
  const FilmFacts facts = DiscoverFilm(JoinFolder(series.films, "night.mp4"));
  QVERIFY2(facts.error.isEmpty(), qPrintable(facts.error));
  QCOMPARE(facts.container, QString("video/quicktime"));
  QCOMPARE(facts.codec, QString("video/x-h264"));
  QString problem;
  QCOMPARE(FramesOf(JoinFolder(series.films, "night.mp4"), &problem), Upto(ShotSeries::kFrames));
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// 51 paths give total/2 = 25. Cancelling at 25 must end the film with no later progress call, and
// it must leave no film and no temporary file.
void MakeFilmTest::cancelHalfWayLeavesNoFile() {
  Series series;
  std::atomic<bool> cancel{false};
  int last = 0;
  const FilmResult result =
      MakeFilm(series.Request("night.webm"), cancel, [&](int done, int total) {
        last = done;
        if (done == total / 2) cancel = true;
      });
  QCOMPARE(int(result.outcome), int(FilmResult::Outcome::Cancelled));
  QCOMPARE(last, int(series.paths.size()) / 2);
  QCOMPARE(FolderEntries(series.films), QStringList());
  QCOMPARE(FilmReport(result), QString("The film was cancelled; no file was written."));
}

// A JPEG and a BMP shot whose files were cut off (a full disk, a copy that stopped): the
// decoders would make a grey or a half-filled frame of each and call it a success.
void MakeFilmTest::shotsCutOffAreSkippedAndCounted() {
  // Frames 5 and 7 are odd, so their names are sortable; 7 is a multiple of 7, so its shot is a
  // BMP. Each file is cut to half its length.
  Series series;
  for (const QString& name : {SortableShotBaseName(ShotSeries::FrameTime(5)) + ".JPG",
                              SortableShotBaseName(ShotSeries::FrameTime(7)) + ".BMP"}) {
    QFile shot(JoinFolder(series.shots, name));
    // This ensures that the files being cut are the ones the request lists.
    QVERIFY2(series.paths.contains(shot.fileName()), qPrintable(name));
    QVERIFY(shot.resize(shot.size() / 2));
  }
  const std::atomic<bool> cancel{false};
  const FilmResult result = MakeFilm(series.Request("night.webm"), cancel);
  QCOMPARE(int(result.outcome), int(FilmResult::Outcome::Complete));
  // 48 frames are written; the skipped count of 3 adds the corrupt shot.
  QCOMPARE(result.framesWritten, ShotSeries::kFrames - 2);
  QCOMPARE(result.skipped, 3);  // with the corrupt one
  QVERIFY2(FilmReport(result).endsWith(" 3 shots could not be read and were left out."),
           qPrintable(FilmReport(result)));
  QList<int> expected = Upto(ShotSeries::kFrames);
  expected.removeOne(5);
  expected.removeOne(7);
  QString problem;
  QCOMPARE(FramesOf(JoinFolder(series.films, "night.webm"), &problem), expected);
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// A film killed while it was written leaves its temporary file; the next film into that
// folder removes it, and only it: not a live writer's, not this process's (it may be
// making another film), not other hidden files.
void MakeFilmTest::aKilledFilmsTemporaryFileGoesBeforeTheNextFilm() {
  // The stale names differ from this film in name and in the case of their extension, so they are
  // removed by the name pattern and the dead pid. Each kept name breaks the pattern in one way: a
  // live pid, this process's pid, no pid, an extension that is not a film's, no .part form at all,
  // or no leading dot.
  Series series;
  const QString ended = QString::number(EndedProcess());
  const QString self = QString::number(QCoreApplication::applicationPid());
  // Process 1 is running on a Unix system; when the test itself is process 1 it uses 2 as the live
  // pid.
  const QString alive = QString::number(QCoreApplication::applicationPid() == 1 ? 2 : 1);
  const QStringList stale = {".night.webm." + ended + "-3fa2b1.part", ".Day.MP4." + ended + "-1f.part"};
  const QStringList kept = {".night.webm." + alive + "-3fa2b1.part", ".day.webm." + self + "-77.part",
                            ".night.webm.3fa2b1.part", ".SS 1.JPG." + ended + "-ab.part", ".hidden",
                            "night copy.webm." + ended + "-ab.part"};
  for (const QString& name : stale + kept) QVERIFY(WriteFile(JoinFolder(series.films, name), "film"));
  QStringList during;
  const std::atomic<bool> cancel{false};
  // At the first progress call the stale files are already gone and the film exists only under its
  // temporary name.
  const FilmResult result = MakeFilm(series.Request("night.webm"), cancel, [&](int done, int) {
    if (done == 1) during = FolderEntries(series.films);
  });
  QCOMPARE(int(result.outcome), int(FilmResult::Outcome::Complete));
  QStringList expected = kept;
  expected << "night.webm";
  expected.sort();
  QStringList left = FolderEntries(series.films);
  left.sort();
  QCOMPARE(left, expected);
  // While it was written, the film's own temporary file held this process's id.
  QCOMPARE(during.size(), kept.size() + 1);
  QCOMPARE(during.filter(QRegularExpression("^\\.night\\.webm\\." + self + "-[0-9a-f]+\\.part$")).size(), 1);
}

void MakeFilmTest::jobRunsOffTheCallersThreadAndCanBeCancelled_data() {
  QTest::addColumn<bool>("cancelHalfWay");
  QTest::newRow("to the end") << false;
  QTest::newRow("cancelled half-way") << true;
}

// The direct connection runs on the emitting thread, which shows where the film is made. The other
// connections are queued to this thread, and QTRY_VERIFY_WITH_TIMEOUT runs the event loop so they
// are delivered, waiting at most 120 s.
void MakeFilmTest::jobRunsOffTheCallersThreadAndCanBeCancelled() {
  QFETCH(bool, cancelHalfWay);
  Series series;
  FilmJob job(series.Request("night.webm"));
  QThread* filmThread = nullptr;
  int lastDone = 0;
  std::optional<FilmResult> result;
  QThread* finishedOn = nullptr;
  // Directly, to see the thread that makes the film.
  connect(
      &job, &FilmJob::progress, this, [&](int, int) { filmThread = QThread::currentThread(); },
      Qt::DirectConnection);
  connect(&job, &FilmJob::progress, this, [&](int done, int total) {
    lastDone = done;
    // The check uses >= rather than == because a queued call may arrive after later frames have
    // been written.
    if (cancelHalfWay && done >= total / 2) job.cancel();
  });
  connect(&job, &FilmJob::finished, this, [&](const FilmResult& ended) {
    result = ended;
    finishedOn = QThread::currentThread();
  });
  job.start();
  QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 120000);
  QVERIFY(filmThread != nullptr);
  QVERIFY(filmThread != QThread::currentThread());
  QCOMPARE(finishedOn, QThread::currentThread());
  if (cancelHalfWay) {
    QCOMPARE(int(result->outcome), int(FilmResult::Outcome::Cancelled));
    QVERIFY(lastDone < series.paths.size());
    QCOMPARE(FolderEntries(series.films), QStringList());
  } else {
    QCOMPARE(int(result->outcome), int(FilmResult::Outcome::Complete));
    QCOMPARE(lastDone, int(series.paths.size()));
    QCOMPARE(FolderEntries(series.films), QStringList{"night.webm"});
  }
}

// %1 stands for the films folder. The match is a prefix match, so the reason the system gives
// after the colon may vary. The only-corrupt row films just the shot named five minutes after
// frame 12.
void MakeFilmTest::refusals_data() {
  QTest::addColumn<QString>("output");  // under the films folder
  QTest::addColumn<int>("fps");
  QTest::addColumn<bool>("onlyTheCorruptShot");
  QTest::addColumn<QString>("error");
  QTest::newRow("folder under a regular file")
      << "plain file/night.webm" << 25 << false << "The film cannot be written in %1/plain file: ";
  QTest::newRow("existing film") << "kept.webm" << 25 << false << "%1/kept.webm already exists.";
  QTest::newRow("unknown extension")
      << "night.avi" << 25 << false << "The film's name must end in .webm or .mp4: %1/night.avi";
  QTest::newRow("no shot can be read") << "night.webm" << 25 << true << "The shot cannot be read.";
  QTest::newRow("0 fps") << "night.webm" << 0 << false
                         << "The frames per second must be a whole number from 1 to 60.";
  QTest::newRow("61 fps") << "night.webm" << 61 << false
                          << "The frames per second must be a whole number from 1 to 60.";
}

void MakeFilmTest::refusals() {
  QFETCH(QString, output);
  QFETCH(int, fps);
  QFETCH(bool, onlyTheCorruptShot);
  QFETCH(QString, error);
  Series series;
  // Root may write anywhere; a path under a regular file cannot be written by anyone.
  QFile plain(JoinFolder(series.films, "plain file"));
  QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write("plain") == 5);
  plain.close();
  QFile kept(JoinFolder(series.films, "kept.webm"));
  QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("kept") == 4);
  kept.close();
  // Compared after the call: a refusal must create nothing, not even a temporary file.
  const QStringList before = FolderEntries(series.films);

  FilmRequest request = series.Request(output, fps);
  if (onlyTheCorruptShot) {
    request.shots = {JoinFolder(
        series.shots, SortableShotBaseName(ShotSeries::FrameTime(12).addSecs(300)) + ".JPG")};
  }
  const std::atomic<bool> cancel{false};
  const FilmResult result = MakeFilm(request, cancel);
  QCOMPARE(int(result.outcome), int(FilmResult::Outcome::Failed));
  QVERIFY2(result.error.startsWith(error.arg(series.films)), qPrintable(result.error));
  // For a failure, the report is the error text itself.
  QCOMPARE(FilmReport(result), result.error);
  QCOMPARE(FolderEntries(series.films), before);
  // The refused request must leave the existing film's bytes as they were.
  QVERIFY(kept.open(QIODevice::ReadOnly));
  QCOMPARE(kept.readAll(), QByteArray("kept"));
}

// Under a minute the length shows two decimals: 49/25 = 1.96 and 3599/60 = 59.983 gives 59.98.
// From a minute on it shows whole units: 1500/25 = 60 s is "1 min 0 s", 5025/25 = 201 s is "3 min
// 21 s", and 5000 s is "1 h 23 min 20 s".
void MakeFilmTest::lengthText_data() {
  QTest::addColumn<int>("frames");
  QTest::addColumn<int>("fps");
  QTest::addColumn<QString>("expected");
  QTest::newRow("whole seconds") << 50 << 25 << "2.00 seconds";
  QTest::newRow("part of a second") << 49 << 25 << "1.96 seconds";
  QTest::newRow("just under a minute") << 3599 << 60 << "59.98 seconds";
  QTest::newRow("a minute") << 1500 << 25 << "1 min 0 s";
  QTest::newRow("minutes") << 5025 << 25 << "3 min 21 s";
  QTest::newRow("hours") << 5000 << 1 << "1 h 23 min 20 s";
}

void MakeFilmTest::lengthText() {
  QFETCH(int, frames);
  QFETCH(int, fps);
  QFETCH(QString, expected);
  QCOMPARE(FilmLengthText(frames, fps), expected);
}

// 50 frames at 25 fps make 2.00 seconds; the note about skipped shots changes between singular and
// plural.
void MakeFilmTest::report_data() {
  QTest::addColumn<int>("skipped");
  QTest::addColumn<QString>("expected");
  const QString done =
      "The film is complete: 50 frames, 2.00 seconds at 25 frames per second, "
      "in /films/night.webm.";
  QTest::newRow("every shot") << 0 << done;
  QTest::newRow("one left out") << 1 << done + " 1 shot could not be read and was left out.";
  QTest::newRow("three left out") << 3 << done + " 3 shots could not be read and were left out.";
}

void MakeFilmTest::report() {
  QFETCH(int, skipped);
  QFETCH(QString, expected);
  FilmResult result;
  result.outcome = FilmResult::Outcome::Complete;
  result.framesWritten = 50;
  result.skipped = skipped;
  result.fps = 25;
  result.output = "/films/night.webm";
  QCOMPARE(FilmReport(result), expected);
}

// Frame 49 is 48 steps of 600 s after 20:00, which is 04:00 the next day. The folder's trailing
// slash is not doubled, and the times use hyphens in place of colons.
void MakeFilmTest::defaultPathNamesTheFirstAndLastShot() {
  QCOMPARE(DefaultFilmPath("/home/u/Shots/", ShotSeries::FrameTime(0),
                           ShotSeries::FrameTime(ShotSeries::kFrames - 1), FilmFormat::WebM),
           QString("/home/u/Shots/Time-lapse 2026-12-31 20-00-00 to 2027-01-01 04-00-00.webm"));
  QCOMPARE(
      DefaultFilmPath("/f", ShotSeries::FrameTime(0), ShotSeries::FrameTime(1), FilmFormat::Mp4),
      QString("/f/Time-lapse 2026-12-31 20-00-00 to 2026-12-31 20-10-00.mp4"));
}

QTEST_GUILESS_MAIN(MakeFilmTest)
#include "test_make_film.moc"
