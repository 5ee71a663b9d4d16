/*
 * Checks that once InstallMessageBoxes has run, user messages open QMessageBox windows, with at
 * most one box open per kind at a time. A repeated kind is dropped while its box is open, and it
 * shows again after that box closes. OpenBoxes finds the visible top-level message boxes, and
 * CloseAll accepts them and runs pending deferred deletions, so each test starts and ends with
 * none.
 */
#include <QtTest>

#include <QApplication>
#include <QMessageBox>

#include "core/user_messages.h"
#include "desktop/message_boxes.h"

namespace {

// Only visible boxes count, so closed ones still among the top-level widgets are left out.
QList<QMessageBox*> OpenBoxes() {
  QList<QMessageBox*> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box && box->isVisible()) boxes << box;
  }
  return boxes;
}

void CloseAll() {
  for (QMessageBox* box : OpenBoxes()) box->accept();
  // Runs any pending deleteLater deletions now, before the next test looks for boxes.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class MessageBoxesTest : public QObject {
  Q_OBJECT

 private slots:
  // Installed once for the whole test case; init and cleanup only close boxes.
  void initTestCase() { InstallMessageBoxes(); }
  void init() { CloseAll(); }
  void cleanup() { CloseAll(); }
  void oneBoxPerKindWhateverItsDetails();
  void aClosedKindShowsAgain();
  void otherKindsShowBesideIt();
};

// A folder that takes no file fails at every shot, each time with another file name.
void MessageBoxesTest::oneBoxPerKindWhateverItsDetails() {
  // The text holds its own line break, and the details differ from call to call.
  const QString text = "Cannot save the image. GDI+ Error:2\r\nin SaveAll at line 112";
  userMessages().errorBox(text, "\r\noutfile: /shots/SS 1.JPG");
  userMessages().errorBox(text, "\r\noutfile: /shots/SS 2.JPG");
  userMessages().message("Folder does not exist", UserMessages::Icon::None, "/media/usb/a/");
  userMessages().message("Folder does not exist", UserMessages::Icon::None, "/media/usb/b/");
  const QList<QMessageBox*> boxes = OpenBoxes();
  // Two boxes: the second call of each kind is dropped while the first is open.
  QCOMPARE(boxes.size(), 2);
  QStringList texts;
  for (QMessageBox* box : boxes) texts << box->text() + "|" + box->informativeText();
  texts.sort();
  // The first call's details are kept: an error box adds them to its text, while a message puts
  // them in the informative text.
  QCOMPARE(texts, QStringList({text + "\r\noutfile: /shots/SS 1.JPG|",
                               "Folder does not exist|/media/usb/a/"}));
}

void MessageBoxesTest::aClosedKindShowsAgain() {
  userMessages().message("Error taking screenshot.", UserMessages::Icon::Warning, "first");
  QCOMPARE(OpenBoxes().size(), 1);
  CloseAll();
  userMessages().message("Error taking screenshot.", UserMessages::Icon::Warning, "second");
  const QList<QMessageBox*> boxes = OpenBoxes();
  QCOMPARE(boxes.size(), 1);
  // After the first box closed, the same kind opens again with the new details.
  QCOMPARE(boxes.first()->informativeText(), "second");
}

void MessageBoxesTest::otherKindsShowBesideIt() {
  userMessages().message("Error taking screenshot.", UserMessages::Icon::Warning, "off");
  userMessages().errorBox("Error taking screenshot.", {});
  userMessages().message("Folder does not exist", UserMessages::Icon::None, {});
  // The same text with another icon or call, or another text, counts as a separate kind, so all
  // three show.
  QCOMPARE(OpenBoxes().size(), 3);
}

QTEST_MAIN(MessageBoxesTest)
#include "test_message_boxes.moc"
