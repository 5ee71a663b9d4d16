/*
 * Tests the command-line time-lapse command by running it in-process on a prepared shot series and
 * checking its exit status, its output and the film it leaves. `Captured` redirects the process's
 * standard output and error for the length of each run, and `Folders` builds a fresh shots folder,
 * an empty folder and a films folder that holds two ready-made files. Every test follows the same
 * order: build the folders, start capturing, call `RunTimelapseCommand`, call `Restore`, and only
 * then compare the text. Success rows expect status 0 and one report line on standard output, and
 * refusals expect status 1 and exactly one line on standard error.
 */
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <QtTest>
#include <cstdio>

#include "film_probe.h"
#include "output/shot_name.h"
#include "shot_series.h"
#include "core/settings.h"
#include "support/test_env.h"
#include "timelapse/timelapse_command.h"

namespace {

// Standard output and standard error go to files, or standard error to a terminal, while
// the object lives.
class Captured {
 public:
  // Both streams are flushed before file descriptors 1 and 2 are replaced, so text that stdio had
  // buffered earlier reaches the real streams and not the capture files.
  explicit Captured(bool terminalErr = false) {
    std::fflush(stdout);
    std::fflush(stderr);
    savedOut_ = dup(STDOUT_FILENO);
    savedErr_ = dup(STDERR_FILENO);
    out_.open();
    dup2(out_.handle(), STDOUT_FILENO);
    if (terminalErr) {
      int slave = -1;
      // With `terminalErr`, standard error becomes the slave side of a pseudo-terminal, so the
      // command finds a terminal on stderr and draws its progress line there.
      if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) qFatal("no terminal");
      // The master is non-blocking, so the drain loop in `Restore` stops once the buffered bytes
      // are read instead of waiting for more.
      fcntl(master_, F_SETFL, O_NONBLOCK);
      dup2(slave, STDERR_FILENO);
      // Descriptor 2 now holds its own reference to the slave, so this copy is no longer needed.
      close(slave);
    } else {
      err_.open();
      dup2(err_.handle(), STDERR_FILENO);
    }
  }

  ~Captured() { Restore(); }

  // Safe to call twice: the first call sets the saved descriptors to -1, so the destructor's call
  // then does nothing. Tests call it before `out()`, `err()` or `terminal()`, because only its
  // flush and drain make the captured text complete.
  void Restore() {
    if (savedOut_ < 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut_, STDOUT_FILENO);
    dup2(savedErr_, STDERR_FILENO);
    close(savedOut_);
    close(savedErr_);
    savedOut_ = savedErr_ = -1;
    if (master_ >= 0) {
      char buffer[4096];
      ssize_t got = 0;
      while ((got = read(master_, buffer, sizeof buffer)) > 0) terminal_.append(buffer, got);
      close(master_);
    }
  }

  QString out() { return Read(out_); }
  QString err() { return Read(err_); }
  QString terminal() const { return QString::fromUtf8(terminal_); }

 private:
  // Rewinds first, because the command's writes left the shared file offset at the end.
  static QString Read(QTemporaryFile& file) {
    file.seek(0);
    return QString::fromUtf8(file.readAll());
  }

  QTemporaryFile out_;
  QTemporaryFile err_;
  int savedOut_ = -1;
  int savedErr_ = -1;
  // The pseudo-terminal master, or -1 when standard error goes to a file; `terminal_` collects
  // what was read from it.
  int master_ = -1;
  QByteArray terminal_;
};

struct Folders {
  // The members below are initialised before this body runs, and `env` is declared first, so
  // `env.root()` is already valid when the three paths are built.
  Folders() {
    QDir(env.root()).mkpath("shots");
    QDir(env.root()).mkpath("empty");
    QDir(env.root()).mkpath("films");
    if (!ShotSeries::Write(shots)) qFatal("cannot write the shot series");
    // Root may write anywhere; a path under a regular file cannot be written by anyone.
    for (const char* name : {"plain file", "kept.webm"}) {
      QFile file(JoinFolder(films, name));
      if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", name);
    }
  }

  TestEnvironment env;
  QString shots = env.root() + "/shots";
  QString empty = env.root() + "/empty";
  QString films = env.root() + "/films";
};

}  // namespace

class TimelapseCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void makesTheFilmOfTheChosenShots_data();
  void makesTheFilmOfTheChosenShots();
  void showsProgressOnATerminal();
  void refusesWithOneLine_data();
  void refusesWithOneLine();
  void publishesTheFilm_data();
  void publishesTheFilm();
};

void TimelapseCommandTest::initTestCase() {
  // Fixes the number and date formats that the expected text depends on, such as "2.00 seconds".
  QLocale::setDefault(QLocale("en_US"));
  // The test's log shares standard output with the command: the decoder's complaint about
  // the corrupt shot stays out of it.
  QLoggingCategory::setFilterRules("qt.gui.imageio.jpeg.warning=false");
}

// Empty strings leave an option unset. The length in the report is frames divided by fps: 50 at 25
// gives 2.00, 7 at 10 gives 0.70, and 26 at 5 gives 5.20. Rows that leave out the unreadable shot
// say so, which puts it before midnight: 24 frames on 31 December plus 26 from midnight, with that
// one shot, makes 51.
void TimelapseCommandTest::makesTheFilmOfTheChosenShots_data() {
  QTest::addColumn<QString>("fps");
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  QTest::addColumn<int>("frames");
  QTest::addColumn<QString>("report");  // after the frames
  const QString skipped = " 1 shot could not be read and was left out.";
  QTest::newRow("all shots") << ""
                             << ""
                             << "" << 50
                             << ", 2.00 seconds at 25 frames per second, in %1." + skipped;
  // A "to" given to the minute reaches to the end of that minute, so the shot at 23:00 is part of
  // the film.
  QTest::newRow("minutes, to the end of the last")
      << "10"
      << "2026-12-31 22:00"
      << "2026-12-31T23:00" << 7 << ", 0.70 seconds at 10 frames per second, in %1." + skipped;
  QTest::newRow("a whole day") << ""
                               << ""
                               << "2026-12-31" << 24
                               << ", 0.96 seconds at 25 frames per second, in %1." + skipped;
  QTest::newRow("from midnight, seconds")
      << "5"
      << "2027-01-01T00:00:00"
      << "" << 26 << ", 5.20 seconds at 5 frames per second, in %1.";
  // From and to name the same second, and the padding around "to" shows the times are trimmed; the
  // report uses the singular "frame".
  QTest::newRow("one second") << "1"
                              << "2027-01-01 02:40:00"
                              << " 2027-01-01 02:40:00 " << 1
                              << ", 1.00 seconds at 1 frame per second, in %1.";
}

void TimelapseCommandTest::makesTheFilmOfTheChosenShots() {
  QFETCH(QString, fps);
  QFETCH(QString, from);
  QFETCH(QString, to);
  QFETCH(int, frames);
  QFETCH(QString, report);
  Folders folders;
  const QString film = JoinFolder(folders.films, "night.webm");
  Captured captured;
  const int status = RunTimelapseCommand(folders.shots, film, fps, from, to, false);
  captured.Restore();
  QCOMPARE(captured.err(), QString());
  QCOMPARE(status, 0);
  // Builds the singular or plural frame count the same way the command must for "1 frame" to
  // match.
  const QString counted = frames == 1 ? "1 frame" : QString("%1 frames").arg(frames);
  QCOMPARE(captured.out(), "The film is complete: " + counted + report.arg(film) + "\n");
  QString error;
  // Decodes the film that was written and checks its frame count, so the file is a valid film as
  // well as having the right name.
  QCOMPARE(DecodeFilm(film, &error).size(), frames);
  QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TimelapseCommandTest::showsProgressOnATerminal() {
  Folders folders;
  // Standard error goes to a terminal here, and standard output to a file as in the other tests.
  Captured captured(true);
  const int status =
      RunTimelapseCommand(folders.shots, JoinFolder(folders.films, "night.webm"), "", "", "", false);
  captured.Restore();
  QCOMPARE(status, 0);
  const QString shown = captured.terminal();
  // The count includes the unreadable shot, so progress runs over all 51 shots, not over the 50
  // frames.
  QVERIFY2(shown.startsWith("\rMaking the film: 1 of 51 shots (1 %)"), qPrintable(shown));
  QVERIFY2(shown.endsWith("\rMaking the film: 51 of 51 shots (100 %)\r\n"), qPrintable(shown));
  // One line, rewritten in place.
  QCOMPARE(shown.count('\n'), 1);
}

// Covers each way the command refuses before or while making a film: a bad option, an unusable
// shots folder, no shots in the range, or an unusable film path.
void TimelapseCommandTest::refusesWithOneLine_data() {
  QTest::addColumn<QString>("folder");  // "shots", "empty" or "missing"
  QTest::addColumn<QString>("output");  // under the films folder
  QTest::addColumn<QString>("fps");
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  QTest::addColumn<QString>("error");  // <films> and <shots> stand for those folders
  const QString times = " (write 2026-12-12 16:22:33, 2026-12-12T16:22, 2026-12-12 or the like)";
  QTest::newRow("fps not a number") << "shots"
                                    << "a.webm"
                                    << "fast"
                                    << ""
                                    << ""
                                    << "--fps: \"fast\" is not a whole number from 1 to 60";
  QTest::newRow("fps 0") << "shots"
                         << "a.webm"
                         << "0"
                         << ""
                         << ""
                         << "--fps: \"0\" is not a whole number from 1 to 60";
  QTest::newRow("fps 61") << "shots"
                          << "a.webm"
                          << "61"
                          << ""
                          << ""
                          << "--fps: \"61\" is not a whole number from 1 to 60";
  QTest::newRow("from not a time") << "shots"
                                   << "a.webm"
                                   << ""
                                   << "yesterday"
                                   << ""
                                   << "--from: not a time: \"yesterday\"" + times;
  QTest::newRow("month 13") << "shots"
                            << "a.webm"
                            << ""
                            << ""
                            << "2026-13-01"
                            << "--to: not a time: \"2026-13-01\"" + times;
  QTest::newRow("12-hour clock") << "shots"
                                 << "a.webm"
                                 << ""
                                 << "2026-12-31 8:00 PM"
                                 << ""
                                 << "--from: not a time: \"2026-12-31 8:00 PM\"" + times;
  QTest::newRow("from after to") << "shots"
                                 << "a.webm"
                                 << ""
                                 << "2027-01-01 04:00"
                                 << "2026-12-31"
                                 << "--from 2027-01-01 04:00 is after --to 2026-12-31";
  QTest::newRow("no such folder") << "missing"
                                  << "a.webm"
                                  << ""
                                  << ""
                                  << ""
                                  << "no such folder: <shots>";
  QTest::newRow("no shots") << "empty"
                            << "a.webm"
                            << ""
                            << ""
                            << ""
                            << "no shots in <shots>";
  QTest::newRow("no shots between") << "shots"
                                    << "a.webm"
                                    << ""
                                    << "2030-01-01"
                                    << ""
                                    << "no shots in <shots> between those times";
  QTest::newRow("unknown extension") << "shots"
                                     << "a.mkv"
                                     << ""
                                     << ""
                                     << ""
                                     << "The film's name must end in .webm or .mp4: <films>/a.mkv";
  // The expected text is only a prefix, because the line goes on with the system's reason after
  // the colon.
  QTest::newRow("output folder under a regular file")
      << "shots"
      << "plain file/a.webm"
      << ""
      << ""
      << ""
      << "The film cannot be written in <films>/plain file: ";
  QTest::newRow("existing output") << "shots"
                                   << "kept.webm"
                                   << ""
                                   << ""
                                   << ""
                                   << "<films>/kept.webm already exists.";
}

// The folder column selects an existing, an empty or a missing folder.
void TimelapseCommandTest::refusesWithOneLine() {
  QFETCH(QString, folder);
  QFETCH(QString, output);
  QFETCH(QString, fps);
  QFETCH(QString, from);
  QFETCH(QString, to);
  QFETCH(QString, error);
  Folders folders;
  const QString shots = folder == "shots"   ? folders.shots
                        : folder == "empty" ? folders.empty
                                            : folders.env.root() + "/missing";
  // Taken before the run so the test can show that a refusal adds no film and no partial file.
  const QStringList before = FolderEntries(folders.films);
  Captured captured;
  const int status = RunTimelapseCommand(shots, JoinFolder(folders.films, output), fps, from, to, false);
  captured.Restore();
  QCOMPARE(status, 1);
  QCOMPARE(captured.out(), QString());
  const QString line = captured.err();
  const QString expected =
      "tarnwick: " + error.replace("<films>", folders.films).replace("<shots>", shots);
  // Checked with `startsWith` because some messages end with text that depends on the system.
  QVERIFY2(line.startsWith(expected), qPrintable(line));
  QVERIFY2(line.endsWith('\n') && line.count('\n') == 1, qPrintable(line));
  QCOMPARE(FolderEntries(folders.films), before);
}

void TimelapseCommandTest::publishesTheFilm_data() {
  QTest::addColumn<QString>("trouble");  // what stands in the way
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("error");    // the start of the line on stderr; <film> stands for the film
  // An empty trouble publishes to a local folder. The other rows drop the destination, or point
  // the password setting at a file that other users can read.
  QTest::newRow("to a folder") << "" << 0 << "";
  QTest::newRow("nowhere to publish to")
      << "no destination" << 1
      << "--publish: there is nowhere to publish to; set PublishTo (in the window: Shots > Publishing...)";
  QTest::newRow("a password file others may read")
      << "password file" << 1 << "the film was not published: password file refused: the password file ";
}

// The run ends once the film is published, or when that has failed for good.
void TimelapseCommandTest::publishesTheFilm() {
  QFETCH(QString, trouble);
  QFETCH(int, status);
  QFETCH(QString, error);
  Folders folders;
  const QString site = folders.env.root() + "/site/";
  QVERIFY(QDir().mkpath(site));
  // The destination is a file URL to a local folder, so publishing needs no network.
  if (trouble != "no destination") settings::SaveSetting(settings::Key::PublishTo, QUrl::fromLocalFile(site).toString());
  if (trouble == "password file") {
    QFile password(folders.env.root() + "/password");
    QVERIFY(password.open(QIODevice::WriteOnly));
    password.write("s3cret\n");
    password.close();
    // Read permission for other users is what makes the command refuse this password file.
    QVERIFY(password.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    settings::SaveSetting(settings::Key::PublishPasswordFile, password.fileName());
  }
  const QString film = JoinFolder(folders.films, "night.webm");
  Captured captured;
  const int ended = RunTimelapseCommand(folders.shots, film, "", "", "", true);
  captured.Restore();
  QCOMPARE(ended, status);
  const QString report = "The film is complete: 50 frames, 2.00 seconds at 25 frames per second, in " + film +
                         ". 1 shot could not be read and was left out.\n";
  // On success the published copy has the same bytes as the local film, and the site holds nothing
  // else.
  if (status == 0) {
    QCOMPARE(captured.err(), QString());
    QCOMPARE(captured.out(), report + "The film is published to " + QUrl::fromLocalFile(site).toString() + ".\n");
    QFile local(film);
    QFile published(site + "night.webm");
    QVERIFY(local.open(QIODevice::ReadOnly) && published.open(QIODevice::ReadOnly));
    QVERIFY(local.size() > 0);
    QVERIFY(local.readAll() == published.readAll());
    QCOMPARE(FolderEntries(site), QStringList{"night.webm"});
    return;
  }
  const QString line = captured.err();
  QVERIFY2(line.startsWith("tarnwick: " + error), qPrintable(line));
  QVERIFY2(line.endsWith('\n') && line.count('\n') == 1, qPrintable(line));
  // Neither failure leaves anything at the destination.
  QCOMPARE(FolderEntries(site), QStringList());
  if (trouble == "no destination") {
    // Nothing was made that could not go.
    QCOMPARE(captured.out(), QString());
    // Without a destination the command stops before making anything, so no film exists and no
    // report is printed.
    QVERIFY(!QFileInfo::exists(film));
  } else {
    // The password file is refused only after the film is made: the report is printed, the film
    // stays, and the error line says where it is kept without showing the password.
    QCOMPARE(captured.out(), report);
    QVERIFY2(line.endsWith("The film is kept in " + film + ".\n"), qPrintable(line));
    QVERIFY(!line.contains("s3cret"));
    QVERIFY(QFileInfo::exists(film));
  }
}

QTEST_GUILESS_MAIN(TimelapseCommandTest)
#include "test_timelapse_command.moc"
