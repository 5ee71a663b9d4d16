#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>

#include <malloc.h>

#include <cstdio>

#include "app/form1.h"
#include "app/headless.h"
#include "app/one_shot.h"
#include "app/single_instance.h"
#include "capture/stored_camera.h"

namespace {

std::unique_ptr<Camera> MakeCamera() { return std::make_unique<StoredCamera>(); }

bool HasGraphicalSession() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

int RunWindow(int argc, char* argv[]) {
  if (!HasGraphicalSession()) {
    std::fprintf(stderr,
                 "tarnwick: there is no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is "
                 "set); to capture without a window, run: tarnwick --headless\n");
    return 1;
  }
  QApplication app(argc, argv);
  // A second copy for the same user ends before it touches a setting or a window.
  SingleInstance instance(SingleInstance::Mode::Window);
  if (!instance.acquired()) {
    if (!instance.heldByHeadless()) return 0;
    std::fprintf(stderr, "tarnwick: capture already runs without a window (tarnwick --headless)\n");
    return 1;
  }
  QApplication::setApplicationName(QStringLiteral("Tarnwick"));
  // Only closing the main window ends the program, not closing a box while it is in the tray.
  QApplication::setQuitOnLastWindowClosed(false);
  Form1 form(MakeCamera());
  form.Form_Load();
  // Closed while the splash was up: the load ran to its end, and so does the program.
  if (form.closed()) return 0;
  form.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  // The program runs for days and streams only around each shot: frame-sized blocks go
  // straight back to the system when freed, and the camera's threads share few arenas.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_ARENA_MAX, 2);

  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  const QCommandLineOption headless(QStringLiteral("headless"),
                                    QStringLiteral("Capture on the stored settings without a window."));
  const QCommandLineOption shot(QStringLiteral("shot"), QStringLiteral("Take one shot now and print its path."));
  const QCommandLineOption output(QStringLiteral("output"),
                                  QStringLiteral("With --shot: write to this file or folder."),
                                  QStringLiteral("PATH"));
  parser.addOptions({headless, shot, output});
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "tarnwick: %s\n", qPrintable(parser.errorText()));
    return 2;
  }
  if (parser.isSet(headless) || parser.isSet(shot)) {
    // No window and no display, yet a shot's time stamp needs fonts: Qt's offscreen
    // platform has them.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));
    if (parser.isSet(shot)) return RunShot(MakeCamera(), parser.value(output));
    SingleInstance instance(SingleInstance::Mode::Headless);
    if (!instance.acquired()) {
      std::fprintf(stderr, "tarnwick: capture already runs for this user (a window or --headless)\n");
      return 1;
    }
    return RunHeadless(MakeCamera());
  }
  return RunWindow(argc, argv);
}
