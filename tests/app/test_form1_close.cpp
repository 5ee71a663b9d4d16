#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "app/form1.h"
#include "core/settings.h"
#include "schedule/capture_engine.h"
#include "support/fake_camera.h"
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
  RecordingMessages boxes;
  settings::SaveSetting(Key::BackupSwitch, "On");
  Form1 form(std::make_unique<FakeCamera>());
  form.Form_Load();
  form.show();
  QVERIFY(form.engine().isTicking());
  QVERIFY(form.close());
  QVERIFY(form.closed());
  QVERIFY(boxes.yesNoQuestions.isEmpty());
}

void Form1CloseTest::closingWhileAFilmIsMadeAsks_data() {
  QTest::addColumn<bool>("yes");
  QTest::newRow("No keeps everything running") << false;
  QTest::newRow("Yes stops the film and quits") << true;
}

void Form1CloseTest::closingWhileAFilmIsMadeAsks() {
  QFETCH(bool, yes);
  TestEnvironment env;
  RecordingMessages boxes;
  boxes.answerYes = yes;
  const QString folder = env.root() + "/shots/";
  QVERIFY(QDir().mkpath(folder));
  QVERIFY(WriteManyShots(folder, 3000, QSize(1280, 720)));
  settings::SaveSetting(Key::BackupSwitch, "On");
  settings::SaveSetting(Key::Path, folder);
  Form1 form(std::make_unique<FakeCamera>());
  form.Form_Load();
  form.show();
  // The film is started as a person starts it: the menu, then OK.
  for (QAction* action : Control<QMenu>(form, "ShotsMenu")->actions()) {
    if (action->text() == "&Make Time-lapse Video...") action->trigger();
  }
  TimelapseDialog* dialog = Control<TimelapseDialog>(form, "TimelapseDialog");
  QPushButton* ok = Control<QPushButton>(*dialog, "ok");
  QVERIFY(QTest::qWaitFor([ok] { return ok->isEnabled(); }, 60000));
  ok->click();
  QVERIFY(FilmBeingMade(&form));

  const bool closed = form.close();
  QCOMPARE(boxes.yesNoQuestions, QStringList{kQuestion});
  QCOMPARE(closed, yes);
  QCOMPARE(form.closed(), yes);
  if (!yes) {
    // The window, capture and the film go on.
    QVERIFY(form.isVisible());
    QVERIFY(form.engine().isTicking());
    QVERIFY(FilmBeingMade(&form));
    QVERIFY(form.findChild<QWidget*>("TimelapseProgress")->isVisible());
    return;
  }
  // The film stops as a cancelled one does: no file of it is left.
  QVERIFY(QTest::qWaitFor([&] { return !FilmBeingMade(&form); }, 60000));
  QTRY_COMPARE_WITH_TIMEOUT(FilmFiles(folder), QStringList(), 20000);
  QVERIFY(boxes.shown.isEmpty());
}

QTEST_MAIN(Form1CloseTest)
#include "test_form1_close.moc"
