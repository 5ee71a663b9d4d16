#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include <functional>

#include "app/form1.h"
#include "core/mnemonics.h"
#include "core/settings.h"
#include "output/last_shot_window.h"
#include "support/loaded_window.h"
#include "support/test_env.h"

using settings::Key;

namespace {

QAction* MenuEntry(const QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions()) {
    if (action->text() == text) return action;
  }
  qFatal("no entry %s in the menu %s", qPrintable(text), qPrintable(menu.objectName()));
}

// Checks that every entry of `actions` has a letter and that no two have the same one.
void CheckLetters(const QList<QAction*>& actions, const QString& where) {
  QList<QChar> letters;
  for (const QAction* action : actions) {
    if (action->isSeparator()) continue;
    const QChar letter = MnemonicOf(action->text());
    QVERIFY2(!letter.isNull(), qPrintable(where + ": " + action->text() + " has no letter"));
    QVERIFY2(!letters.contains(letter), qPrintable(where + ": " + action->text() + " repeats a letter"));
    letters << letter;
  }
}

// Presses Escape where the keyboard is, in the window `window`.
void PressEscape(QWidget* window) {
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus && focus->window() == window ? focus : window, Qt::Key_Escape);
}

using Opener = std::function<void(Form1&)>;

}  // namespace

Q_DECLARE_METATYPE(Opener)

// Keyboard only: every menu entry is reached with Alt and a letter, and Escape closes every
// window and dialog the menus and buttons open.
class Form1KeysTest : public QObject {
  Q_OBJECT

 private slots:
  void everyMenuEntryHasALetterOfItsOwn();
  void escapeClosesTheDialogs_data();
  void escapeClosesTheDialogs();
  void escapeClosesShowLastShot();
};

void Form1KeysTest::everyMenuEntryHasALetterOfItsOwn() {
  TestEnvironment env;
  LoadedWindow loaded({{Key::BackupSwitch, "Off"}});
  QMenuBar* bar = Control<QMenuBar>(loaded.form, "MenuBar");
  CheckLetters(bar->actions(), "the menu bar");
  for (const QAction* title : bar->actions()) {
    QMenu* menu = title->menu();
    QVERIFY(menu);
    // A menu fills itself as it opens (the cameras are looked for then).
    menu->popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitFor([&] {
      for (const QAction* action : menu->actions()) {
        if (action->text().contains("Looking for")) return false;
      }
      return !menu->actions().isEmpty();
    }, 20000));
    CheckLetters(menu->actions(), menu->objectName());
    menu->hide();
  }
}

void Form1KeysTest::escapeClosesTheDialogs_data() {
  QTest::addColumn<Opener>("open");
  QTest::addColumn<QString>("title");
  QTest::newRow("Options") << Opener([](Form1& form) {
    MenuEntry(*Control<QMenu>(form, "ShotsMenu"), "&Options...")->trigger();
  }) << "Options";
  QTest::newRow("Publishing") << Opener([](Form1& form) {
    MenuEntry(*Control<QMenu>(form, "ShotsMenu"), "&Publishing...")->trigger();
  }) << "Publishing";
  QTest::newRow("Make Time-lapse Video") << Opener([](Form1& form) {
    MenuEntry(*Control<QMenu>(form, "ShotsMenu"), "&Make Time-lapse Video...")->trigger();
  }) << "Make Time-lapse Video";
  QTest::newRow("Change Dimension") << Opener([](Form1& form) {
    Control<QPushButton>(form, "PushButton3")->click();
  }) << "Dimensions";
}

void Form1KeysTest::escapeClosesTheDialogs() {
  QFETCH(Opener, open);
  QFETCH(QString, title);
  TestEnvironment env;
  LoadedWindow loaded(
      {{Key::BackupSwitch, "Off"}, {Key::PredefinedDimension, "Off"}, {Key::Path, env.root() + "/"}});
  loaded.form.show();
  QVERIFY(QTest::qWaitForWindowActive(&loaded.form));
  // A modal dialog runs its own loop: it is found and answered from inside it. One that is
  // not modal is up once the menu's action has returned.
  QString seen;
  bool closedByEscape = false;
  QTimer::singleShot(0, &loaded.form, [&] {
    QPointer<QDialog> dialog;
    (void)QTest::qWaitFor([&] {
      dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) dialog = qobject_cast<QDialog*>(QApplication::activeWindow());
      return dialog != nullptr;
    }, 20000);
    if (!dialog) return;
    seen = dialog->windowTitle();
    PressEscape(dialog);
    closedByEscape = !dialog || !dialog->isVisible();
    if (!closedByEscape) dialog->reject();
  });
  open(loaded.form);
  QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), 30000);
  QCOMPARE(seen, title);
  QVERIFY(closedByEscape);
}

void Form1KeysTest::escapeClosesShowLastShot() {
  TestEnvironment env;
  LoadedWindow loaded({{Key::BackupSwitch, "Off"}, {Key::Path, env.root() + "/"}});
  loaded.form.show();
  MenuEntry(*Control<QMenu>(loaded.form, "ShotsMenu"), "Show &Last Shot")->trigger();
  QPointer<LastShotWindow> window = Control<LastShotWindow>(loaded.form, "LastShotWindow");
  QVERIFY(QTest::qWaitForWindowActive(window));
  PressEscape(window);
  QTRY_VERIFY(!window || !window->isVisible());
}

QTEST_MAIN(Form1KeysTest)
#include "test_form1_keys.moc"
