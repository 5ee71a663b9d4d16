/*
 * Checks cSysTray and ApplicationIcon. cSysTray owns a QSystemTrayIcon child only while it is in
 * the tray. It keeps its icon and tip and hands them to that child whenever one exists, cutting
 * the tip to 63 UTF-16 units. It ignores icons that are null, and turns the child's activation
 * reasons into MouseUp and MouseDblClick signals carrying a button code. iconsOf finds the tray
 * icons a cSysTray currently owns as children.
 */
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

#include "desktop/app_icon.h"
#include "desktop/systray.h"

class SysTrayTest : public QObject {
  Q_OBJECT

 private slots:
  void applicationIconHasEverySize();
  void inTrayAddsOneIconAndRemovesIt();
  void destroyingRemovesTheIcon();
  void tipIsCutTo63Characters_data();
  void tipIsCutTo63Characters();
  void aPictureThatIsNoIconIsIgnored_data();
  void aPictureThatIsNoIconIsIgnored();
  void clicksBecomeEvents_data();
  void clicksBecomeEvents();
};

namespace {

QList<QSystemTrayIcon*> iconsOf(const cSysTray& tray) { return tray.findChildren<QSystemTrayIcon*>(); }

}  // namespace

void SysTrayTest::applicationIconHasEverySize() {
  const QIcon icon = ApplicationIcon();
  QVERIFY(!icon.isNull());
  // Every size must be present as an exact pixmap, not scaled from another.
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
    const QImage picture = icon.pixmap(QSize(size, size)).toImage();
    QCOMPARE(picture.size(), QSize(size, size));
    // The lens is opaque in the middle and the corners are clear.
    QCOMPARE(qAlpha(picture.pixel(size / 2, size / 2)), 255);
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
  }
}

void SysTrayTest::inTrayAddsOneIconAndRemovesIt() {
  cSysTray tray;
  tray.setTrayIcon(ApplicationIcon());
  // Setting the icon alone adds nothing to the tray.
  QVERIFY(iconsOf(tray).isEmpty());

  tray.setInTray(true);
  QCOMPARE(iconsOf(tray).size(), 1);
  QPointer<QSystemTrayIcon> shown = iconsOf(tray).first();
  QVERIFY(shown->isVisible());
  // The shown icon is the very icon the tray holds, compared by cache key.
  QCOMPARE(shown->icon().cacheKey(), tray.TrayIcon().cacheKey());

  // A second call reuses the existing tray icon instead of adding another.
  tray.setInTray(true);
  QCOMPARE(iconsOf(tray).size(), 1);
  QCOMPARE(iconsOf(tray).first(), shown.data());

  tray.setInTray(false);
  // The QPointer turns null, so the tray icon object was deleted, not just hidden.
  QVERIFY(shown.isNull());
  QVERIFY(!tray.InTray());
  // Leaving the tray twice does nothing more.
  tray.setInTray(false);
  QVERIFY(iconsOf(tray).isEmpty());
}

void SysTrayTest::destroyingRemovesTheIcon() {
  QObject owner;
  // The owner would delete the tray only later, so deleting it directly shows that its own
  // destruction removes the icon.
  auto* tray = new cSysTray(&owner);
  tray->setTrayIcon(ApplicationIcon());
  tray->setInTray(true);
  QPointer<QSystemTrayIcon> shown = iconsOf(*tray).first();
  delete tray;
  QVERIFY(shown.isNull());
}

void SysTrayTest::tipIsCutTo63Characters_data() {
  QTest::addColumn<QString>("tip");
  QTest::addColumn<QString>("shownTip");
  const QString seventy = QString("0123456789").repeated(7);
  QTest::newRow("70 characters") << seventy << seventy.left(63);
  QTest::newRow("exactly 63") << seventy.left(63) << seventy.left(63);
  QTest::newRow("empty: no tip") << QString() << QString();
  const QString camera = QString::fromUtf8("📷");
  // The camera takes two UTF-16 units, at positions 62 and 63. Cutting at 63 would split the pair,
  // so the whole emoji goes and 62 characters remain.
  QTest::newRow("no half of a surrogate pair") << QString(62, 'a') + camera + "b" << QString(62, 'a');
}

void SysTrayTest::tipIsCutTo63Characters() {
  QFETCH(QString, tip);
  QFETCH(QString, shownTip);
  // The tip reaches the tray both when the icon is added and when it changes later.
  for (const bool setBeforeAdding : {true, false}) {
    cSysTray tray;
    tray.setTrayIcon(ApplicationIcon());
    // Setting an earlier tip first shows that a later tip, even an empty one, replaces it.
    tray.setTrayTip(QString("an earlier tip"));
    if (setBeforeAdding) tray.setTrayTip(tip);
    tray.setInTray(true);
    if (!setBeforeAdding) tray.setTrayTip(tip);
    QCOMPARE(iconsOf(tray).first()->toolTip(), shownTip);
    // The tray keeps the full uncut tip; only the shown one is cut.
    QCOMPARE(tray.TrayTip(), tip);
  }
}

void SysTrayTest::aPictureThatIsNoIconIsIgnored_data() {
  QTest::addColumn<bool>("fromTextFile");
  // A default-built QIcon is null.
  QTest::newRow("no picture at all") << false;
  QTest::newRow("a file that is no picture") << true;
}

void SysTrayTest::aPictureThatIsNoIconIsIgnored() {
  QFETCH(bool, fromTextFile);
  QTemporaryDir folder;
  QIcon notAnIcon;
  if (fromTextFile) {
    QFile text(folder.filePath("tray.png"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture\n");
    text.close();
    // An icon built from a file that holds no picture.
    notAnIcon = QIcon(text.fileName());
  }
  cSysTray tray;
  const QIcon before = ApplicationIcon();
  tray.setTrayIcon(before);
  tray.setInTray(true);
  tray.setTrayIcon(notAnIcon);
  // The tray keeps the earlier icon, and so does the shown tray icon.
  QCOMPARE(tray.TrayIcon().cacheKey(), before.cacheKey());
  QCOMPARE(iconsOf(tray).first()->icon().cacheKey(), before.cacheKey());
}

void SysTrayTest::clicksBecomeEvents_data() {
  QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
  QTest::addColumn<int>("mouseUps");
  QTest::addColumn<int>("doubleClicks");
  QTest::addColumn<int>("button");
  // Trigger raises MouseUp with 1 and Context raises MouseUp with 2. DoubleClick raises
  // MouseDblClick with 1, and middle or unknown reasons raise nothing.
  QTest::newRow("left click") << QSystemTrayIcon::Trigger << 1 << 0 << 1;
  QTest::newRow("right click") << QSystemTrayIcon::Context << 1 << 0 << 2;
  QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << 0 << 1 << 1;
  QTest::newRow("middle click") << QSystemTrayIcon::MiddleClick << 0 << 0 << 0;
  QTest::newRow("unknown") << QSystemTrayIcon::Unknown << 0 << 0 << 0;
}

void SysTrayTest::clicksBecomeEvents() {
  QFETCH(QSystemTrayIcon::ActivationReason, reason);
  QFETCH(int, mouseUps);
  QFETCH(int, doubleClicks);
  QFETCH(int, button);
  cSysTray tray;
  tray.setTrayIcon(ApplicationIcon());
  tray.setInTray(true);
  QSignalSpy ups(&tray, &cSysTray::MouseUp);
  QSignalSpy doubles(&tray, &cSysTray::MouseDblClick);

  // Emitting the child's activated signal drives the tray as a click on the icon would.
  emit iconsOf(tray).first()->activated(reason);

  QCOMPARE(ups.size(), mouseUps);
  QCOMPARE(doubles.size(), doubleClicks);
  // Picks the spy that should have fired; a row where neither fires checks no arguments.
  const QSignalSpy& raised = mouseUps ? ups : doubles;
  if (!raised.isEmpty()) QCOMPARE(raised.first(), (QList<QVariant>{button, 0}));
}

QTEST_MAIN(SysTrayTest)
#include "test_systray.moc"
