#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "app/form1.h"
#include "core/settings.h"
#include "schedule/capture_engine.h"
#include "support/loaded_window.h"
#include "support/many_shots.h"
#include "support/test_env.h"
#include "timelapse/timelapse_dialog.h"

using settings::Key;

namespace {

const QString kQuestion = "A time-lapse film is being made. Stop it and quit?";

// What a film leaves in its folder: the film and its hidden temporary file.
QStringList FilmFiles(const QString& folder) {
  return QDir(folder).entryList({"*.webm", ".*"}, QDir::Files | QDir::Hidden);
}

}  // namespace

// Closing the window while a film is being made asks first; capture alone asks nothing.
class Form1CloseTest : public QObject {
  Q_OBJECT

 private slots:
  void closingWithoutAFilmAsksNothing();
  void closingWhileAFilmIsMadeAsks_data();
  void closingWhileAFilmIsMadeAsks();
};

void Form1CloseTest::closingWithoutAFilmAsksNothing() {
  TestEnvironment env;
  LoadedWindow loaded({{Key::BackupSwitch, "On"}});
  loaded.form.show();
  QVERIFY(loaded.form.engine().isTicking());
  QVERIFY(loaded.form.close());
  QVERIFY(loaded.form.closed());
  QVERIFY(loaded.boxes.yesNoQuestions.isEmpty());
}

void Form1CloseTest::closingWhileAFilmIsMadeAsks_data() {
  QTest::addColumn<bool>("yes");
  QTest::newRow("No keeps everything running") << false;
  QTest::newRow("Yes stops the film and quits") << true;
}

void Form1CloseTest::closingWhileAFilmIsMadeAsks() {
  QFETCH(bool, yes);
  TestEnvironment env;
  const QString folder = env.root() + "/shots/";
  QVERIFY(QDir().mkpath(folder));
  QVERIFY(WriteManyShots(folder, 3000, QSize(1280, 720)));
  LoadedWindow loaded({{Key::BackupSwitch, "On"}, {Key::Path, folder}});
  loaded.boxes.answerYes = yes;
  loaded.form.show();
  // The film is started as a person starts it: the menu, then OK.
  for (QAction* action : Control<QMenu>(loaded.form, "ShotsMenu")->actions()) {
    if (action->text() == "&Make Time-lapse Video...") action->trigger();
  }
  TimelapseDialog* dialog = Control<TimelapseDialog>(loaded.form, "TimelapseDialog");
  QPushButton* ok = Control<QPushButton>(*dialog, "ok");
  QVERIFY(QTest::qWaitFor([ok] { return ok->isEnabled(); }, 60000));
  ok->click();
  QVERIFY(FilmBeingMade(&loaded.form));

  const bool closed = loaded.form.close();
  QCOMPARE(loaded.boxes.yesNoQuestions, QStringList{kQuestion});
  QCOMPARE(closed, yes);
  QCOMPARE(loaded.form.closed(), yes);
  if (!yes) {
    // The window, capture and the film go on.
    QVERIFY(loaded.form.isVisible());
    QVERIFY(loaded.form.engine().isTicking());
    QVERIFY(FilmBeingMade(&loaded.form));
    QVERIFY(loaded.form.findChild<QWidget*>("TimelapseProgress")->isVisible());
    return;
  }
  // The film stops as a cancelled one does: no file of it is left.
  QVERIFY(QTest::qWaitFor([&] { return !FilmBeingMade(&loaded.form); }, 60000));
  QTRY_COMPARE_WITH_TIMEOUT(FilmFiles(folder), QStringList(), 20000);
  QVERIFY(loaded.boxes.shown.isEmpty());
}

QTEST_MAIN(Form1CloseTest)
#include "test_form1_close.moc"
