#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

#include <malloc.h>

#include <cstdio>
#include <memory>

#include "app/camera_list.h"
#include "app/command_line.h"
#include "app/display_guard.h"
#include "app/form1.h"
#include "app/headless.h"
#include "app/one_shot.h"
#include "app/single_instance.h"
#include "capture/stored_camera.h"
#include "core/product.h"
#include "core/profile.h"
#include "core/settings.h"
#include "desktop/message_boxes.h"
#include "timelapse/timelapse_command.h"

namespace {

std::unique_ptr<Camera> MakeCamera() { return std::make_unique<StoredCamera>(); }

constexpr char kNoDisplay[] =
    "tarnwick: there is no graphical session to open the window in (DISPLAY or WAYLAND_DISPLAY "
    "must name a running one); to capture without a window, run: tarnwick --headless\n";

int RunWindow(int argc, char* argv[]) {
  // Qt opens the display that DISPLAY or WAYLAND_DISPLAY names, if any, as it starts.
  const std::unique_ptr<QApplication> app = [&] {
    const DisplayGuard guard(kNoDisplay);
    return std::make_unique<QApplication>(argc, argv);
  }();
  // A second copy for the same user brings the first one's window to the front and ends
  // before it touches a setting or a window.
  SingleInstance instance(SingleInstance::Mode::Window);
  if (!instance.acquired()) {
    if (SingleInstance::heldByHeadless()) {
      std::fprintf(stderr, "tarnwick: capture already runs without a window (tarnwick --headless)\n");
      return kCaptureHeldStatus;
    }
    SingleInstance::askRunningCopyToShow();
    return 0;
  }
  QApplication::setApplicationName(QStringLiteral("Tarnwick"));
  InstallMessageBoxes();
  // The windows match the menu entry (on Wayland, the app id).
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
  // Only closing the main window ends the program, not closing a box while it is in the tray.
  QApplication::setQuitOnLastWindowClosed(false);
  Form1 form(MakeCamera());
  QObject::connect(&instance, &SingleInstance::showRequested, &form, &Form1::bringToFront);
  form.Form_Load();
  // Closed while the splash was up: the load ran to its end, and so does the program.
  if (form.closed()) return 0;
  form.show();
  return QApplication::exec();
}

// The modes without a window need no display at all.
int RunWithoutWindow(int argc, char* argv[], const CommandLine& command) {
  if (command.mode == CommandLine::Mode::Timelapse) {
    QCoreApplication app(argc, argv);
    return RunTimelapseCommand(command.shotsFolder, command.film, command.fps, command.from, command.to,
                               command.publish);
  }
  // No window and no display, yet a shot's time stamp needs fonts: Qt's offscreen platform
  // has them.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));
  if (command.mode == CommandLine::Mode::Shot) return RunShot(MakeCamera(), command.output);
  SingleInstance instance(SingleInstance::Mode::Headless);
  if (!instance.acquired()) {
    std::fprintf(stderr, "tarnwick: capture already runs for this user (a window or --headless)\n");
    return kCaptureHeldStatus;
  }
  return RunHeadless(MakeCamera());
}

}  // namespace

int main(int argc, char* argv[]) {
  // The program runs for days and streams only around each shot: frame-sized blocks go
  // straight back to the system when freed, and the camera's threads share few arenas.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_ARENA_MAX, 2);
  // Read before any display is needed: --help and --version answer without one.
  const CommandLine command = ParseCommandLine(ArgumentList(argc, argv));
  // Before anything reads a setting or takes the lock.
  UseProfile(command.profile);
  settings::SetRunValues(command.runValues);
  switch (command.mode) {
    case CommandLine::Mode::Window: return RunWindow(argc, argv);
    case CommandLine::Mode::Headless:
    case CommandLine::Mode::Shot:
    case CommandLine::Mode::Timelapse: return RunWithoutWindow(argc, argv, command);
    case CommandLine::Mode::ListCameras: return RunListCameras();
    default: return AnswerCommandLine(command);
  }
}
