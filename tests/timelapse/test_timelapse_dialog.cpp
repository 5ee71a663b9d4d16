/*
 * Tests the time-lapse dialog as a person would use it, through its named controls. `Opened`
 * writes any stored settings, builds a shot series and a films folder, and opens the dialog on
 * them. The dialog reads the shots folder off the window's thread and enables OK only once that is
 * done, so most tests call `read()` before they touch anything. Messages and file pickers go
 * through a `RecordingMessages` object, which answers pickers with a preset name and records every
 * message, so tests check texts and icons without real windows. OK makes the film in the
 * background behind a progress dialog under the owner widget, and can then hand the film to the
 * `Publisher`.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include "film_probe.h"
#include "core/hand_over.h"
#include "output/shot_name.h"
#include "publish/publisher.h"
#include "shot_series.h"
#include "support/test_env.h"
#include "timelapse/make_film.h"
#include "timelapse/timelapse_dialog.h"

namespace {

// The dialog opened from a main window on the shot series, once it has read the folder;
// `stored` are settings ("Key=value") written before it opens.
struct Opened {
  explicit Opened(const QStringList& stored = {}) {
    QList<QPair<QString, QString>> values;
    for (const QString& line : stored) values.append({line.section('=', 0, 0), line.section('=', 1)});
    if (!values.isEmpty()) env.writeSettings(values);
    QDir(env.root()).mkpath("shots");
    QDir(env.root()).mkpath("films");
    if (!ShotSeries::Write(shots)) qFatal("cannot write the shot series");
    // An empty regular file in the films folder, used by the rows that put a film path under a
    // file.
    QFile plain(JoinFolder(films, "plain file"));
    if (!plain.open(QIODevice::WriteOnly)) qFatal("cannot write a plain file");
    dialog = ShowTimelapseDialog(&owner, shots, publisher);
  }

  // OK turns on when the dialog has the result of reading the folder. Returns false after 60
  // seconds, so a hung read fails the test instead of blocking it.
  bool read() {
    QPushButton* ok = button("ok");
    return QTest::qWaitFor([ok] { return ok->isEnabled(); }, 60000);
  }

  template <typename T>
  T* field(const char* name) {
    return Control<T>(*dialog, name);
  }
  QPushButton* button(const char* name) { return field<QPushButton>(name); }
  QLineEdit* output() { return field<QLineEdit>("output"); }
  // Found under the owner widget and not under the dialog, because the progress dialog stays after
  // the dialog has closed.
  QProgressDialog* progress() { return owner.findChild<QProgressDialog*>("TimelapseProgress"); }
  // Clears the box and types through key events, the way a person would, instead of setting the
  // text directly.
  void type(QLineEdit* box, const QString& text) {
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
  }

  TestEnvironment env;
  RecordingMessages messages;
  Publisher publisher{Publisher::Options{}};
  QWidget owner;
  QString shots = env.root() + "/shots";
  QString films = env.root() + "/films";
  // A `QPointer`, so tests can see when the dialog has been deleted, which happens after OK or
  // Cancel.
  QPointer<TimelapseDialog> dialog;
};

// The times of the first and last shots of the series.
const QDateTime kFirst = ShotSeries::FrameTime(0);
const QDateTime kLast = ShotSeries::FrameTime(ShotSeries::kFrames - 1);

}  // namespace

class TimelapseDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale("en_US")); }
  void showsTheShotsAndTheDefaults();
  void theFilmIsNamedAfterTheChosenShots();
  void theFormatChangesTheExtension();
  void thePickerChoosesTheFile();
  void okRefusesABadField_data();
  void okRefusesABadField();
  void okMakesTheFilmOffTheWindowsThread();
  void cancelLeavesNoFile();
  void thePublishBoxNeedsADestination_data();
  void thePublishBoxNeedsADestination();
  void aTickedBoxPublishesTheFilmAndIsRemembered();
  void closingWhileTheFolderIsReadIsSafe();
};

// OK stays disabled until the folder has been read. The summary then gives the shot count and time
// span, all shots are selected, and the time fields are disabled. The format list must match the
// installed formats in order, with WebM first. The default film name sits in the shots folder and
// is built from the first and last times, with the colons turned into '-'.
void TimelapseDialogTest::showsTheShotsAndTheDefaults() {
  Opened opened;
  QCOMPARE(opened.dialog->windowTitle(), QString("Make Time-lapse Video"));
  QVERIFY(opened.dialog->isVisible());
  QVERIFY(!opened.button("ok")->isEnabled());
  QVERIFY(opened.read());
  QCOMPARE(opened.field<QLabel>("summary")->text(),
           QString("51 shots in %1, from 2026-12-31 20:00:00 to 2027-01-01 04:00:00.")
               .arg(opened.shots));
  QVERIFY(opened.field<QRadioButton>("allShots")->isChecked());
  QCOMPARE(opened.field<QDateTimeEdit>("fromTime")->dateTime(), kFirst);
  QCOMPARE(opened.field<QDateTimeEdit>("toTime")->dateTime(), kLast);
  QVERIFY(!opened.field<QDateTimeEdit>("fromTime")->isEnabled());
  QCOMPARE(opened.field<QSpinBox>("fps")->value(), 25);
  QCOMPARE(opened.field<QSpinBox>("fps")->minimum(), 1);
  QCOMPARE(opened.field<QSpinBox>("fps")->maximum(), 60);
  QStringList offered;
  const QComboBox* format = opened.field<QComboBox>("format");
  for (int i = 0; i < format->count(); ++i) offered << format->itemText(i);
  QStringList installed;
  for (FilmFormat one : InstalledFilmFormats()) installed << FilmFormatName(one);
  QCOMPARE(offered, installed);
  QCOMPARE(offered.first(), QString("WebM"));
  QCOMPARE(
      opened.output()->text(),
      QString("%1/Time-lapse 2026-12-31 20-00-00 to 2027-01-01 04-00-00.webm").arg(opened.shots));
}

// One minute after shot 12 leads to the next shot, at 22:05, so the name gives the time of the
// first shot in the film and not the time typed.
void TimelapseDialogTest::theFilmIsNamedAfterTheChosenShots() {
  Opened opened;
  QVERIFY(opened.read());
  QTest::mouseClick(opened.field<QRadioButton>("someShots"), Qt::LeftButton);
  QVERIFY(opened.field<QDateTimeEdit>("fromTime")->isEnabled());
  // From a time between two shots: the film starts at the next one.
  opened.field<QDateTimeEdit>("fromTime")->setDateTime(ShotSeries::FrameTime(12).addSecs(60));
  opened.field<QDateTimeEdit>("toTime")->setDateTime(ShotSeries::FrameTime(18));
  QCOMPARE(
      opened.output()->text(),
      QString("%1/Time-lapse 2026-12-31 22-05-00 to 2026-12-31 23-00-00.webm").arg(opened.shots));
  // A name the person typed stays.
  opened.type(opened.output(), "mine.webm");
  opened.field<QDateTimeEdit>("toTime")->setDateTime(kLast);
  QCOMPARE(opened.output()->text(), QString("mine.webm"));
}

// Changing the format swaps only the extension, even on a name the person typed: "/films/mine.mp4"
// becomes "/films/mine.webm".
void TimelapseDialogTest::theFormatChangesTheExtension() {
  if (!InstalledFilmFormats().contains(FilmFormat::Mp4)) {
    QSKIP("only WebM can be made here");
  }
  Opened opened;
  QVERIFY(opened.read());
  auto* format = opened.field<QComboBox>("format");
  format->setCurrentIndex(format->findText("MP4"));
  QCOMPARE(
      opened.output()->text(),
      QString("%1/Time-lapse 2026-12-31 20-00-00 to 2027-01-01 04-00-00.mp4").arg(opened.shots));
  opened.type(opened.output(), "/films/mine.mp4");
  format->setCurrentIndex(format->findText("WebM"));
  QCOMPARE(opened.output()->text(), QString("/films/mine.webm"));
}

void TimelapseDialogTest::thePickerChoosesTheFile() {
  Opened opened;
  QVERIFY(opened.read());
  // The next file picker answers with this name. It has no extension, so the dialog adds ".webm"
  // for the current format.
  opened.messages.chosenFile = opened.films + "/mine";
  QTest::mouseClick(opened.button("browse"), Qt::LeftButton);
  QCOMPARE(opened.messages.pickerTitles, QStringList{"Save the Time-lapse Video As"});
  QCOMPARE(opened.output()->text(), opened.films + "/mine.webm");
  // Cancelling the picker keeps the name.
  opened.messages.chosenFile.clear();
  QTest::mouseClick(opened.button("browse"), Qt::LeftButton);
  QCOMPARE(opened.output()->text(), opened.films + "/mine.webm");
}

// Each row spoils a single field. OK must then show one warning, keep the dialog open, put focus
// on the bad field, and start no film.
void TimelapseDialogTest::okRefusesABadField_data() {
  QTest::addColumn<QString>("bad");
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("message");  // %1 the test's root folder
  QTest::newRow("no frames per second") << "fps"
                                        << "fps"
                                        << "Frames per second: type a whole number from 1 to 60.";
  QTest::newRow("end before start") << "reversed"
                                    << "toTime"
                                    << "To: the last time must not be before the first (From).";
  QTest::newRow("no shots in the range")
      << "later"
      << "fromTime"
      << "Shots: there are no shots from 2030-01-01 00:00:00 to 2030-01-02 00:00:00.";
  QTest::newRow("no file name") << ""
                                << "output"
                                << "Output file: type the film's file name.";
  QTest::newRow("wrong extension") << "films/night.avi"
                                   << "output"
                                   << "Output file: the name of a WebM film ends in .webm.";
  QTest::newRow("missing folder") << "missing/night.webm"
                                  << "output"
                                  << "Output file: the folder %1/missing does not exist.";
  // A folder path that runs through a regular file is reported as a folder that does not exist.
  QTest::newRow("folder under a regular file")
      << "films/plain file/night.webm"
      << "output"
      << "Output file: the folder %1/films/plain file does not exist.";
  QTest::newRow("existing file")
      << "films/plain file.webm"
      << "output"
      << "Output file: %1/films/plain file.webm already exists; choose another name.";
}

void TimelapseDialogTest::okRefusesABadField() {
  QFETCH(QString, bad);
  QFETCH(QString, field);
  QFETCH(QString, message);
  Opened opened;
  QVERIFY(opened.read());
  // Created after the folder read, so the "existing file" row finds a file that already exists
  // with the name it types.
  QFile existing(opened.films + "/plain file.webm");
  QVERIFY(existing.open(QIODevice::WriteOnly));
  auto* from = opened.field<QDateTimeEdit>("fromTime");
  auto* to = opened.field<QDateTimeEdit>("toTime");
  if (bad == "fps") {
    // Empties the spin box's inner line edit, which leaves no number to accept.
    opened.type(opened.field<QSpinBox>("fps")->findChild<QLineEdit*>(), "");
  } else if (bad == "reversed" || bad == "later") {
    QTest::mouseClick(opened.field<QRadioButton>("someShots"), Qt::LeftButton);
    const QDateTime later(QDate(2030, 1, 1), QTime(0, 0));
    // "later" asks for a day in 2030, after every shot; "reversed" puts the last shot's time in
    // From and the first shot's time in To.
    from->setDateTime(bad == "later" ? later : kLast);
    to->setDateTime(bad == "later" ? later.addDays(1) : kFirst);
  } else {
    // An empty row types nothing; the others type a path below the test's root folder.
    opened.type(opened.output(), bad.isEmpty() ? "" : opened.env.root() + "/" + bad);
  }
  QTest::mouseClick(opened.button("ok"), Qt::LeftButton);
  QCOMPARE(opened.messages.shown.size(), 1);
  QCOMPARE(opened.messages.shown.at(0).text, message.arg(opened.env.root()));
  QCOMPARE(opened.messages.shown.at(0).icon, UserMessages::Icon::Warning);
  QVERIFY(opened.dialog && opened.dialog->isVisible());
  QCOMPARE(opened.dialog->focusWidget()->objectName(), field);
  QVERIFY(opened.progress() == nullptr);
}

// OK returns with no message yet and a progress dialog set to 51 steps, one per shot, including
// the unreadable one. The dialog then closes on its own. When the film is done, one message with
// no icon gives the same report as the command, and the progress dialog goes away.
void TimelapseDialogTest::okMakesTheFilmOffTheWindowsThread() {
  Opened opened;
  QVERIFY(opened.read());
  const QString film = opened.films + "/night.webm";
  opened.type(opened.output(), film);
  QTest::mouseClick(opened.button("ok"), Qt::LeftButton);
  // OK returns at once: the film is being made while the window's events go on.
  QVERIFY(opened.messages.shown.isEmpty());
  QVERIFY(opened.progress() != nullptr);
  QCOMPARE(opened.progress()->maximum(), 51);
  // QTRY waits while processing events, which is what lets the dialog delete itself after OK.
  QTRY_VERIFY(opened.dialog.isNull());
  QTRY_COMPARE_WITH_TIMEOUT(opened.messages.shown.size(), 1, 120000);
  QCOMPARE(opened.messages.shown.at(0).text,
           QString("The film is complete: 50 frames, 2.00 seconds at 25 frames per second, in "
                   "%1. 1 shot could not be read and was left out.")
               .arg(film));
  QCOMPARE(opened.messages.shown.at(0).icon, UserMessages::Icon::None);
  QTRY_VERIFY(opened.progress() == nullptr);
  QString error;
  QCOMPARE(DecodeFilm(film, &error).size(), ShotSeries::kFrames);
  QVERIFY2(error.isEmpty(), qPrintable(error));
}

// The progress dialog's single button cancels. Once it is gone there is no message, and the films
// folder lists the same entries as before OK, so no partial film is left.
void TimelapseDialogTest::cancelLeavesNoFile() {
  Opened opened;
  QVERIFY(opened.read());
  opened.type(opened.output(), opened.films + "/night.webm");
  const QStringList before = FolderEntries(opened.films);
  QTest::mouseClick(opened.button("ok"), Qt::LeftButton);
  QProgressDialog* progress = opened.progress();
  QVERIFY(progress != nullptr);
  QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(opened.progress() == nullptr, 120000);
  QVERIFY(opened.messages.shown.isEmpty());
  QCOMPARE(FolderEntries(opened.films), before);
}

void TimelapseDialogTest::thePublishBoxNeedsADestination_data() {
  QTest::addColumn<QStringList>("stored");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<bool>("ticked");
  QTest::addColumn<QString>("tip");
  const QString nowhere = "There is nowhere to publish to: choose where in Shots > Publishing... first.";
  const QString there = "Puts the film into %1, where the shots go.";
  QTest::newRow("no destination") << QStringList{} << false << false << nowhere;
  QTest::newRow("no destination, ticked before") << QStringList{"PublishFilms=True"} << false << false << nowhere;
  QTest::newRow("a destination: off at first")
      << QStringList{"PublishTo=file:///srv/cam/"} << true << false << there.arg("file:///srv/cam/");
  QTest::newRow("a destination, ticked before")
      << QStringList{"PublishTo=file:///srv/cam/", "PublishFilms=True"} << true << true << there.arg("file:///srv/cam/");
  QTest::newRow("a destination with a user name")
      << QStringList{"PublishTo=sftp://cam@example.org/films/"} << true << false << there.arg("sftp://example.org/films/");
}

void TimelapseDialogTest::thePublishBoxNeedsADestination() {
  QFETCH(QStringList, stored);
  QFETCH(bool, enabled);
  QFETCH(bool, ticked);
  QFETCH(QString, tip);
  Opened opened(stored);
  QVERIFY(opened.read());
  auto* box = opened.field<QCheckBox>("publishFilm");
  QCOMPARE(box->isEnabled(), enabled);
  QCOMPARE(box->isChecked(), ticked);
  QCOMPARE(box->toolTip(), tip);
  // Cancel keeps what was stored.
  const QString before = opened.env.storedSetting("PublishFilms");
  // `click()` does nothing on a disabled button, so the box changes only when it is enabled.
  box->click();
  QCOMPARE(box->isChecked(), enabled ? !ticked : ticked);
  // Cancel must leave the stored PublishFilms as it was, even though the box was clicked.
  QTest::mouseClick(opened.dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  QTRY_VERIFY(opened.dialog.isNull());
  QCOMPARE(opened.env.storedSetting("PublishFilms"), before);
}

void TimelapseDialogTest::aTickedBoxPublishesTheFilmAndIsRemembered() {
  // A temporary folder that is removed when the test ends, used as a local publishing destination.
  QTemporaryDir folder;
  const QString site = folder.path() + "/";
  Opened opened({"PublishTo=" + QUrl::fromLocalFile(site).toString()});
  QVERIFY(opened.read());
  auto* box = opened.field<QCheckBox>("publishFilm");
  QVERIFY(box->isEnabled() && !box->isChecked());
  box->click();
  const QString film = opened.films + "/night.webm";
  opened.type(opened.output(), film);
  QTest::mouseClick(opened.button("ok"), Qt::LeftButton);
  // The ticked box is stored as soon as OK is pressed, before the film is finished.
  QCOMPARE(opened.env.storedSetting("PublishFilms"), QString("True"));
  QTRY_COMPARE_WITH_TIMEOUT(opened.messages.shown.size(), 1, 120000);
  // The report mentions the publishing, which is queued behind any shots that are still waiting.
  QVERIFY2(opened.messages.shown.at(0).text.endsWith(
               "left out. It is published next, after the shots that wait; the status bar tells how publishing goes."),
           qPrintable(opened.messages.shown.at(0).text));
  // The published copy arrives after the report, so the test waits for the file before comparing
  // bytes.
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(site + "night.webm"), 60000);
  QFile made(film);
  QFile published(site + "night.webm");
  QVERIFY(made.open(QIODevice::ReadOnly) && published.open(QIODevice::ReadOnly));
  QVERIFY(made.size() > 0);
  QVERIFY(made.readAll() == published.readAll());

  // The next dialog has it ticked.
  opened.dialog = ShowTimelapseDialog(&opened.owner, opened.shots, opened.publisher);
  QVERIFY(opened.read());
  QVERIFY(opened.field<QCheckBox>("publishFilm")->isChecked());
  opened.dialog->close();
}

// The folder is read off the window's thread; meanwhile the fields answer, and closing
// the dialog neither waits for the reading nor lets it touch the dialog afterwards.
void TimelapseDialogTest::closingWhileTheFolderIsReadIsSafe() {
  TestEnvironment env;
  RecordingMessages messages;
  Publisher publisher{Publisher::Options{}};
  QWidget owner;
  const QString shots = env.root() + "/shots";
  QVERIFY(QDir().mkpath(shots));
  // Enough shots that reading them takes a while.
  constexpr int kShots = 3000;
  const QDateTime first(QDate(2026, 12, 1), QTime(0, 0));
  // Empty files named at 10-second steps. The last one, i = 2999, is 29990 seconds after the
  // first, which is 08:19:50 in the summary below.
  for (int i = 0; i < kShots; ++i) {
    QFile shot(JoinFolder(shots, SortableShotBaseName(first.addSecs(i * 10)) + ".JPG"));
    QVERIFY(shot.open(QIODevice::WriteOnly));
  }
  QPointer<TimelapseDialog> dialog = ShowTimelapseDialog(&owner, shots, publisher);
  QPushButton* ok = Control<QPushButton>(*dialog, "ok");
  // These changes are made while the folder is still being read, which shows that the fields
  // respond during the read.
  QTest::mouseClick(Control<QRadioButton>(*dialog, "someShots"), Qt::LeftButton);
  Control<QComboBox>(*dialog, "format")->setCurrentIndex(Control<QComboBox>(*dialog, "format")->count() - 1);
  // Its result has not come back: only the window's events could bring it.
  QVERIFY(!ok->isEnabled());
  dialog->close();
  QTRY_VERIFY(dialog.isNull());
  // Waits for the background read to finish, then delivers any result it queued. It must reach no
  // dialog and show no message.
  hand_over::Pool()->waitForDone();
  QCoreApplication::processEvents();
  QVERIFY(messages.shown.isEmpty());

  // A dialog opened again reads the folder to its end.
  dialog = ShowTimelapseDialog(&owner, shots, publisher);
  QVERIFY(QTest::qWaitFor([&] { return Control<QPushButton>(*dialog, "ok")->isEnabled(); }, 60000));
  QCOMPARE(Control<QLabel>(*dialog, "summary")->text(),
           QString("%1 shots in %2, from 2026-12-01 00:00:00 to 2026-12-01 08:19:50.").arg(kShots).arg(shots));
  dialog->close();
}

QTEST_MAIN(TimelapseDialogTest)
#include "test_timelapse_dialog.moc"
