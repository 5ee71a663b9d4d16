#include <QApplication>

#include "app/form1.h"
#include "app/single_instance.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // A second copy for the same user ends before it touches a setting or a window.
  SingleInstance instance;
  if (!instance.acquired()) return 0;
  QApplication::setApplicationName(QStringLiteral("Tarnwick"));
  // Only closing the main window ends the program, not closing a box while it is in the tray.
  QApplication::setQuitOnLastWindowClosed(false);
  Form1 form;
  form.Form_Load();
  // Closed while the splash was up: the load ran to its end, and so does the program.
  if (form.closed()) return 0;
  form.show();
  return QApplication::exec();
}
