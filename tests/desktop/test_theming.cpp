/*
 * Checks the desktop theming helpers. ApplySkin gives a form and its group boxes the application's
 * button colour when the skin path is a file, and applies that file's text as the style sheet when
 * it can be read. LoadHandCursor reads a Windows cursor file and falls back to the middle when its
 * hotspot lies outside the picture. InstallHandCursor makes the window show the hand over the
 * given buttons and the arrow over the other given widgets, but leaves a busy cursor alone.
 * cursorFile builds the cursor bytes with put.
 */
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "desktop/theming.h"

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Cursor and bitmap files store numbers little-endian, whatever the host order.
template <typename T>
void put(QByteArray& bytes, T value) {
  char little[sizeof(T)];
  qToLittleEndian(value, little);
  bytes.append(little, sizeof(T));
}

// A one-picture cursor file: 32x32, 32 bits a pixel, all blue, hotspot (x, y).
QByteArray cursorFile(quint16 x, quint16 y) {
  QByteArray bitmap;
  put<quint32>(bitmap, 40);  // BITMAPINFOHEADER
  put<qint32>(bitmap, 32);
  put<qint32>(bitmap, 64);   // the colour rows and the mask rows
  put<quint16>(bitmap, 1);
  put<quint16>(bitmap, 32);
  // The six remaining header fields: compression, image size, two resolutions and two colour
  // counts, all zero.
  for (int i = 0; i < 6; ++i) put<quint32>(bitmap, 0);
  for (int i = 0; i < 32 * 32; ++i) put<quint32>(bitmap, 0xFF0000FF);  // BGRA: opaque blue
  // 32 rows of 32 one-bit mask pixels make 4 bytes a row.
  bitmap.append(32 * 4, '\0');                                         // AND mask: all shown

  QByteArray file;
  // A 6-byte file header: reserved 0, type 2, and one picture.
  put<quint16>(file, 0);
  put<quint16>(file, 2);  // a cursor
  put<quint16>(file, 1);
  // Directory entry: width 32, height 32, no colour count and a reserved zero.
  file.append(char(32)).append(char(32)).append(char(0)).append(char(0));
  put<quint16>(file, x);
  put<quint16>(file, y);
  put<quint32>(file, quint32(bitmap.size()));
  // The bitmap starts right after the 6-byte header and the 16-byte entry.
  put<quint32>(file, 6 + 16);
  return file + bitmap;
}

}  // namespace

class ThemingTest : public QObject {
  Q_OBJECT

 private slots:
  void skin_data();
  void skin();
  void handCursorFile_data();
  void handCursorFile();
  void buttonsShowTheHandAndTheRestTheArrow();
};

void ThemingTest::skin_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("buttonFace");
  QTest::addColumn<QString>("styleSheet");
  const QString sheet = "QGroupBox { color: navy; }";
  // The colour follows whether the path is a file; the style sheet needs the file to be read as
  // well.
  QTest::newRow("present") << "file" << true << sheet;
  QTest::newRow("absent") << "none" << false << QString();
  // A folder at the skin path counts as no skin at all.
  QTest::newRow("a folder named o.cjs") << "folder" << false << QString();
  QTest::newRow("present but unreadable") << "unreadable" << true << QString();
}

void ThemingTest::skin() {
  QFETCH(QString, kind);
  QFETCH(bool, buttonFace);
  QFETCH(QString, styleSheet);
  QTemporaryDir program;
  const QString skin = program.filePath("x/o.cjs");
  QDir().mkpath(program.filePath("x"));
  if (kind == "file") writeFile(skin, styleSheet.toUtf8());
  if (kind == "folder") QDir().mkpath(skin);
  // Reading the process's own memory at address 0 fails, even for root.
  if (kind == "unreadable") QVERIFY(QFile::link("/proc/self/mem", skin));

  QWidget form;
  // A white window makes the button colour tell apart from the form's own colour, as checked
  // below.
  QPalette white = form.palette();
  white.setColor(QPalette::Window, Qt::white);
  form.setPalette(white);
  auto* frame = new QGroupBox("Frame1", &form);

  // Expects a warning matching "cannot be read"; the test fails if none comes.
  if (kind == "unreadable") QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read"));
  ApplySkin(&form, skin);

  const QColor face = QApplication::palette().color(QPalette::Button);
  QVERIFY(face != QColor(Qt::white));
  QCOMPARE(form.palette().color(QPalette::Window), buttonFace ? face : QColor(Qt::white));
  // The group box gets the button colour only when the form does.
  QCOMPARE(frame->palette().color(QPalette::Window) == face, buttonFace);
  QCOMPARE(form.styleSheet(), styleSheet);
}

void ThemingTest::handCursorFile_data() {
  QTest::addColumn<QByteArray>("bytes");  // empty: no file
  QTest::addColumn<bool>("loads");
  QTest::addColumn<QPoint>("hotspot");
  QTest::newRow("cursor with hotspot") << cursorFile(5, 7) << true << QPoint(5, 7);
  // Hotspot (40, 3) lies outside the 32 × 32 picture, so the cursor uses (16, 16).
  QTest::newRow("hotspot outside: the middle") << cursorFile(40, 3) << true << QPoint(16, 16);
  // Empty bytes mean no file is written, so loading finds nothing.
  QTest::newRow("no file") << QByteArray() << false << QPoint();
  QTest::newRow("not a cursor") << QByteArray("plain text, not a cursor\n") << false << QPoint();
}

void ThemingTest::handCursorFile() {
  QFETCH(QByteArray, bytes);
  QFETCH(bool, loads);
  QFETCH(QPoint, hotspot);
  QTemporaryDir program;
  if (!bytes.isEmpty()) writeFile(program.filePath("HAND-M.CUR"), bytes);

  const std::optional<QCursor> hand = LoadHandCursor(program.filePath("HAND-M.CUR"));

  QCOMPARE(hand.has_value(), loads);
  if (!loads) return;
  QCOMPARE(hand->hotSpot(), hotspot);
  const QImage picture = hand->pixmap().toImage();
  QCOMPARE(picture.size(), QSize(32, 32));
  // 0xFF0000FF stored little-endian gives bytes FF 00 00 FF, read as blue FF, green 0, red 0 and
  // alpha FF: opaque blue.
  QCOMPARE(QColor(picture.pixel(10, 20)), QColor(Qt::blue));
}

void ThemingTest::buttonsShowTheHandAndTheRestTheArrow() {
  QTemporaryDir program;
  writeFile(program.filePath("HAND-M.CUR"), cursorFile(5, 7));
  const std::optional<QCursor> hand = LoadHandCursor(program.filePath("HAND-M.CUR"));
  QVERIFY(hand);

  QWidget window;
  window.resize(400, 300);
  auto* frame1 = new QGroupBox("Frame1", &window);
  frame1->setGeometry(10, 10, 380, 100);
  auto* button1 = new QPushButton("...", frame1);
  button1->setGeometry(300, 30, 60, 40);
  auto* text1 = new QLineEdit(frame1);
  text1->setGeometry(20, 30, 200, 30);
  auto* list = new QListWidget(&window);
  list->setGeometry(10, 120, 250, 100);
  auto* button4 = new QPushButton("Turn On", &window);
  button4->setGeometry(10, 240, 380, 40);
  // The buttons get the hand; the frame, the list and the line edit get the arrow.
  InstallHandCursor(&window, {button1, button4}, {frame1, list, text1}, *hand);
  window.show();
  // Mouse moves are delivered only to an exposed window.
  QVERIFY(QTest::qWaitForWindowExposed(&window));

  const auto moveTo = [&](QWidget* widget, QPoint at) {
    // The point is mapped into window coordinates because the move goes to the window's handle.
    QTest::mouseMove(window.windowHandle(), widget->mapTo(&window, at));
  };
  const auto isHand = [&] {
    // The hand is recognised on the window itself as a bitmap cursor with hotspot (5, 7).
    return window.cursor().shape() == Qt::BitmapCursor && window.cursor().hotSpot() == QPoint(5, 7);
  };

  moveTo(button4, QPoint(20, 20));
  QVERIFY(isHand());
  moveTo(&window, QPoint(395, 235));  // the window's own background
  QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
  moveTo(button1, QPoint(30, 20));    // a button inside a frame
  QVERIFY(isHand());
  // Leaving a button for its frame puts the arrow back.
  moveTo(frame1, QPoint(250, 80));    // from the button onto its frame
  QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
  moveTo(button4, QPoint(30, 20));
  QVERIFY(isHand());
  // The list's viewport, not the list itself, is what lies under the mouse.
  moveTo(list->viewport(), QPoint(50, 50));
  QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);

  // The busy cursor stays whatever the mouse passes over.
  window.setCursor(Qt::WaitCursor);
  moveTo(button4, QPoint(40, 20));
  QCOMPARE(window.cursor().shape(), Qt::WaitCursor);
  moveTo(frame1, QPoint(250, 80));
  QCOMPARE(window.cursor().shape(), Qt::WaitCursor);
}

QTEST_MAIN(ThemingTest)
#include "test_theming.moc"
