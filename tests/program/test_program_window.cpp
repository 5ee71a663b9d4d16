#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <cmath>

#include "support/desktop_session.h"
#include "support/many_shots.h"

namespace {

// sRGB relative luminance, 0 (black) to 1 (white).
double Luminance(QRgb pixel) {
  const auto linear = [](int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
}

double MeanLuminance(const QImage& picture) {
  double sum = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) sum += Luminance(picture.pixel(x, y));
  }
  return sum / (double(picture.width()) * picture.height());
}

// The strongest contrast (1 to 21) of any pixel with the most common one: how well the text
// drawn on that background reads.
double StrongestContrast(const QImage& picture) {
  QHash<QRgb, int> counts;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) ++counts[picture.pixel(x, y)];
  }
  const QRgb background = std::max_element(counts.cbegin(), counts.cend()).key();
  double strongest = 1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    const double a = Luminance(it.key());
    const double b = Luminance(background);
    strongest = std::max(strongest, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
  }
  return strongest;
}

// Sets an environment variable of this process (and so of the program it starts) for the
// life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), saved_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~ScopedVariable() {
    if (had_) {
      qputenv(name_, saved_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_;
  QByteArray saved_;
};

// The point of the folder box in the design area: Frame1 at (120, 1020) twips, Text1 at
// (240, 300) inside it, 15 twips a pixel.
const QPoint kFolderBox(120 / 15 + 240 / 15 + 30, 1020 / 15 + 300 / 15 + 10);

}  // namespace

// The main window as a person meets it: the desktop's colours, the folder box typed into
// while capture runs, and closing it while a film is being made.
class ProgramWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void followsTheDesktopsPalette_data();
  void followsTheDesktopsPalette();
  void aFolderTypedSlowlyAppliesOnlyOnceTheBoxIsLeft();
  void closingWhileAFilmIsMadeAsks();

 private:
  // The main window (536 pixels wide), once it is there.
  static QString mainWindow(DesktopSession& session);
  // The visible windows titled "Tarnwick" other than the main window: boxes.
  static QStringList boxes(DesktopSession& session);
  static int width(DesktopSession& session, const QString& window);
  static void key(DesktopSession& session, const QString& window, const QString& keys);
};

int ProgramWindowTest::width(DesktopSession& session, const QString& window) {
  const QString info = session.run("xwininfo", {"-id", window});
  return QRegularExpression("Width:\\s+(\\d+)").match(info).captured(1).toInt();
}

QString ProgramWindowTest::mainWindow(DesktopSession& session) {
  QString found;
  DesktopSession::waitFor([&] {
    for (const QString& window : session.visibleWindows("Tarnwick")) {
      if (width(session, window) == 536) found = window;
    }
    return !found.isEmpty();
  });
  return found;
}

QStringList ProgramWindowTest::boxes(DesktopSession& session) {
  QStringList found;
  for (const QString& window : session.visibleWindows("Tarnwick")) {
    if (width(session, window) != 536) found << window;
  }
  return found;
}

void ProgramWindowTest::key(DesktopSession& session, const QString& window, const QString& keys) {
  session.run("xdotool", {"windowactivate", "--sync", window, "key", "--clearmodifiers", keys});
}

void ProgramWindowTest::followsTheDesktopsPalette_data() {
  QTest::addColumn<QByteArray>("theme");
  QTest::addColumn<bool>("dark");
  QTest::newRow("light") << QByteArray("Adwaita") << false;
  QTest::newRow("dark") << QByteArray("Adwaita:dark") << true;
}

// Under GTK's dark theme the window is dark, under its light one as light as the design's
// white; either way the menu bar's titles read clearly.
void ProgramWindowTest::followsTheDesktopsPalette() {
  QFETCH(QByteArray, theme);
  QFETCH(bool, dark);
  const ScopedVariable platformTheme("QT_QPA_PLATFORMTHEME", "gtk3");
  const ScopedVariable gtkTheme("GTK_THEME", theme);
  DesktopSession session;
  QVERIFY2(session.ready(), qPrintable(session.error()));
  session.writeSettings({{"BackupSwitch", "Off"}});
  session.startProgram();
  const QString window = mainWindow(session);
  QVERIFY(!window.isEmpty());
  // Measured once the window has been painted: it stops changing.
  QImage picture;
  QVERIFY(DesktopSession::waitFor([&] {
    const QImage before = picture;
    picture = session.windowPicture(window);
    return !picture.isNull() && picture == before;
  }, 60));
  const double luminance = MeanLuminance(picture);
  qInfo("mean luminance %.2f", luminance);
  if (dark) {
    QVERIFY2(luminance < 0.3, qPrintable(QString::number(luminance)));
  } else {
    QVERIFY2(luminance > 0.6, qPrintable(QString::number(luminance)));
  }
  const QImage menuBar = picture.copy(0, 0, picture.width(), picture.height() - 529 - DesktopSession::kStatusBarHeight);
  const double contrast = StrongestContrast(menuBar);
  QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
}

// Typed a key at a time while capture runs every 5 seconds: no shot goes into a folder that the
// half-typed path names, and the whole path applies once the box is left.
void ProgramWindowTest::aFolderTypedSlowlyAppliesOnlyOnceTheBoxIsLeft() {
  DesktopSession session({.windowManager = true});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  const QString before = session.env().root() + "/before/";
  const QString prefix = session.env().root() + "/new";
  const QString chosen = prefix + "/shots/";
  QVERIFY(QDir().mkpath(before));
  QVERIFY(QDir().mkpath(chosen));
  session.writeSettings({{"Camera", "test"}, {"OftenIndex", "1"}, {"BackupSwitch", "On"}, {"Path", before}});
  session.startProgram();
  const QString window = mainWindow(session);
  QVERIFY(!window.isEmpty());
  const auto shots = [](const QString& folder) { return QDir(folder).entryList({"SS *"}, QDir::Files).size(); };
  QVERIFY(DesktopSession::waitFor([&] { return shots(before) >= 1; }, 60));

  // Into the box, its text selected, then the existing prefix, a key at a time.
  session.clickInDesign(window, kFolderBox);
  session.run("xdotool", {"key", "ctrl+a"});
  session.run("xdotool", {"type", "--delay", "100", prefix});
  // A shot falls due while the box holds the prefix: it goes where it went before.
  qsizetype taken = shots(before);
  QVERIFY(DesktopSession::waitFor([&] { return shots(before) > taken; }, 60));
  QCOMPARE(session.env().storedSetting("Path"), before);
  session.run("xdotool", {"type", "--delay", "100", "/shots/"});
  taken = shots(before);
  QVERIFY(DesktopSession::waitFor([&] { return shots(before) > taken; }, 60));
  QCOMPARE(session.env().storedSetting("Path"), before);

  // Leaving the box applies the whole path.
  session.run("xdotool", {"key", "Tab"});
  QVERIFY2(DesktopSession::waitFor([&] { return session.env().storedSetting("Path") == chosen; }),
           qPrintable(session.env().storedSetting("Path")));
  QVERIFY(DesktopSession::waitFor([&] { return shots(chosen) >= 1; }, 60));
  QCOMPARE(shots(prefix), 0);
  QVERIFY(boxes(session).isEmpty());
}

// Closing asks while a film is being made: No keeps it all going, Yes stops the film (it
// leaves no file) and ends the program.
void ProgramWindowTest::closingWhileAFilmIsMadeAsks() {
  DesktopSession session({.windowManager = true});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  const QString shots = session.env().root() + "/shots/";
  QVERIFY(QDir().mkpath(shots));
  QVERIFY(WriteManyShots(shots, 3000, QSize(1280, 720)));
  session.writeSettings({{"Camera", "test"}, {"BackupSwitch", "Off"}, {"Path", shots}});
  QProcess* program = session.startProgram();
  const QString window = mainWindow(session);
  QVERIFY(!window.isEmpty());

  // Shots, Make Time-lapse Video... by its keys, then OK (Enter) once the shots are read.
  QStringList dialog;
  QVERIFY(DesktopSession::waitFor([&] {
    key(session, window, "alt+s");
    session.run("xdotool", {"key", "m"});
    return DesktopSession::waitFor([&] { return !(dialog = session.visibleWindows("Make Time-lapse Video")).isEmpty(); }, 5);
  }, 60));
  QVERIFY(DesktopSession::waitFor([&] {
    key(session, dialog.first(), "Return");
    return DesktopSession::waitFor([&] { return !session.visibleWindows("Making the Time-lapse Video").isEmpty(); }, 3);
  }, 60));

  const auto film = [&] { return QDir(shots).entryList({"*.webm", ".*"}, QDir::Files | QDir::Hidden); };
  // No: the window, the film and its progress stay.
  key(session, window, "alt+F4");
  QVERIFY(DesktopSession::waitFor([&] { return boxes(session).size() == 1; }));
  key(session, boxes(session).first(), "n");
  QVERIFY(DesktopSession::waitFor([&] { return boxes(session).isEmpty(); }));
  QCOMPARE(program->state(), QProcess::Running);
  QCOMPARE(session.visibleWindows("Making the Time-lapse Video").size(), 1);
  QVERIFY2(!film().isEmpty(), "the film is being written");

  // Yes: the program ends and the film leaves nothing.
  key(session, window, "alt+F4");
  QVERIFY(DesktopSession::waitFor([&] { return boxes(session).size() == 1; }));
  key(session, boxes(session).first(), "y");
  QVERIFY(program->waitForFinished(60000));
  QCOMPARE(program->exitCode(), 0);
  QCOMPARE(film(), QStringList());
}

QTEST_GUILESS_MAIN(ProgramWindowTest)
#include "test_program_window.moc"
