#include <algorithm>

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

#include "support/desktop_session.h"

namespace {

// The most strokes that one row of a shot's lower part crosses: the letters of a time stamp
// give a row a dozen or more, the test picture's colour bars a few. A stroke is counted once
// the row goes from light to dark, with a gap between the two so that the encoder's ringing
// at the edge of a bar counts for none.
int StampStrokes(const QImage& shot) {
  int most = 0;
  for (int y = shot.height() * 7 / 8; y < shot.height(); ++y) {
    int strokes = 0;
    bool light = false;
    for (int x = shot.width() / 3; x < shot.width(); ++x) {
      const int gray = qGray(shot.pixel(x, y));
      if (!light && gray > 200) {
        light = true;
      } else if (light && gray < 110) {
        light = false;
        ++strokes;
      }
    }
    most = std::max(most, strokes);
  }
  return most;
}

// The middle of each control the test clicks, in the dialog's own coordinates (its
// layout is fixed).
const QPoint kKeepDaysCheck(20, 23);
const QPoint kKeepDaysText(265, 23);
const QPoint kTimeStampCheck(20, 183);
const QPoint kSortableNames(112, 239);
const QPoint kOkButton(345, 287);

}  // namespace

// The options dialog as a person uses it: opened from the Shots menu, set by clicks and
// typing, checked on OK; what it stores applies to the next shot.
class ProgramOptionsTest : public QObject {
  Q_OBJECT

 private slots:
  void optionsSetByClicksApplyToTheNextShot();
};

void ProgramOptionsTest::optionsSetByClicksApplyToTheNextShot() {
  DesktopSession session({.windowManager = true});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  const QString shots = session.env().root() + "/shots/";
  QVERIFY(QDir().mkpath(shots));
  session.writeSettings({{"Camera", "test"}, {"OftenIndex", "1"}, {"BackupSwitch", "On"}, {"Path", shots}});
  QProcess* program = session.startProgram();
  QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").size() == 1; }));
  const QString window = session.visibleWindows("Tarnwick").first();
  const auto files = [&] { return QDir(shots).entryList(QDir::Files, QDir::Name); };

  // Before: the locale's names and no stamp.
  QVERIFY(DesktopSession::waitFor([&] { return !files().isEmpty(); }, 60));
  const QString before = files().first();
  QVERIFY2(before.contains(QRegularExpression("^SS \\d+ \\d+ \\d{4} \\d+ \\d\\d \\d\\d [AP]M\\.JPG$")), qPrintable(before));
  QVERIFY2(StampStrokes(QImage(shots + before)) < 6, qPrintable(QString::number(StampStrokes(QImage(shots + before)))));

  // Shots, Options... through the menu's keys: "o" only once the menu is open, or it would
  // go into the folder box.
  const auto programWindows = [&] {
    return session.run("xdotool", {"search", "--onlyvisible", "--classname", "tarnwick"}).split('\n', Qt::SkipEmptyParts);
  };
  QVERIFY(DesktopSession::waitFor([&] {
    session.run("xdotool", {"windowactivate", "--sync", window, "key", "--clearmodifiers", "alt+s"});
    return DesktopSession::waitFor([&] { return programWindows().size() > 1; }, 5);
  }, 60));
  session.run("xdotool", {"key", "o"});
  QStringList dialogs;
  QVERIFY(DesktopSession::waitFor([&] { return !(dialogs = session.visibleWindows("Options")).isEmpty(); }));
  const QString dialog = dialogs.first();
  const auto click = [&](const QPoint& at) {
    session.run("xdotool", {"mousemove", "--window", dialog, QString::number(at.x()), QString::number(at.y()), "click", "1"});
  };
  const auto type = [&](const QString& text) { session.run("xdotool", {"type", "--window", dialog, text}); };

  // A number of days out of range is refused on OK, and the dialog stays.
  click(kKeepDaysCheck);
  click(kKeepDaysText);
  type("0");
  click(kOkButton);
  QVERIFY(DesktopSession::waitFor([&] { return session.boxes("Tarnwick").size() == 1; }));
  session.run("xdotool", {"windowactivate", "--sync", session.boxes("Tarnwick").first(), "key", "Return"});
  QVERIFY(DesktopSession::waitFor([&] { return session.boxes("Tarnwick").isEmpty(); }));
  QCOMPARE(session.visibleWindows("Options"), QStringList{dialog});
  QCOMPARE(session.env().storedSetting("KeepDays"), QString("<absent>"));

  click(kKeepDaysText);
  type("30");
  click(kTimeStampCheck);
  click(kSortableNames);
  click(kOkButton);
  QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Options").isEmpty(); }));
  QCOMPARE(session.env().storedSetting("KeepDays"), QString("30"));
  QCOMPARE(session.env().storedSetting("TimeStamp"), QString("On"));
  QCOMPARE(session.env().storedSetting("NameStyle"), QString("Sortable"));
  QCOMPARE(session.env().storedSetting("MinFreeMB"), QString("0"));

  // The next shot has a sortable name and the date and time in its corner.
  const auto sortable = [&] {
    return files().filter(QRegularExpression("^SS \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.JPG$"));
  };
  QVERIFY2(DesktopSession::waitFor([&] { return !sortable().isEmpty(); }, 60), qPrintable(files().join(", ")));
  const QImage stamped(shots + sortable().first());
  QCOMPARE(stamped.size(), QSize(240, 180));
  QVERIFY2(StampStrokes(stamped) > 10, qPrintable(QString::number(StampStrokes(stamped))));
  QVERIFY(session.closeWithKeys(window, program));
}

QTEST_GUILESS_MAIN(ProgramOptionsTest)
#include "test_program_options.moc"
