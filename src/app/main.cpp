#include <QApplication>

#include <malloc.h>

#include "app/command_line.h"
#include "app/form1.h"
#include "app/single_instance.h"
#include "core/product.h"

int main(int argc, char* argv[]) {
  // The program runs for days and streams only around each shot: frame-sized blocks go
  // straight back to the system when freed, and the camera's threads share few arenas.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_ARENA_MAX, 2);
  // Read before any display is needed: --help and --version answer without one.
  const CommandLine command = ParseCommandLine(ArgumentList(argc, argv));
  if (command.mode != CommandLine::Mode::Window) return AnswerCommandLine(command);
  QApplication app(argc, argv);
  // A second copy for the same user brings the first one's window to the front and ends
  // before it touches a setting or a window.
  SingleInstance instance;
  if (!instance.acquired()) {
    SingleInstance::askRunningCopyToShow();
    return 0;
  }
  QApplication::setApplicationName(QStringLiteral("Tarnwick"));
  // The windows match the menu entry (on Wayland, the app id).
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
  // Only closing the main window ends the program, not closing a box while it is in the tray.
  QApplication::setQuitOnLastWindowClosed(false);
  Form1 form;
  QObject::connect(&instance, &SingleInstance::showRequested, &form, &Form1::bringToFront);
  form.Form_Load();
  // Closed while the splash was up: the load ran to its end, and so does the program.
  if (form.closed()) return 0;
  form.show();
  return QApplication::exec();
}
