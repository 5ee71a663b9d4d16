#include <QApplication>

#include "app/form1.h"
#include "app/single_instance.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // A second copy for the same user ends before it touches a setting or a window.
  SingleInstance instance;
  if (!instance.acquired()) return 0;
  QApplication::setApplicationName(QStringLiteral("Tarnwick"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tarnwick"));
  Form1 form;
  form.Form_Load();
  form.show();
  return QApplication::exec();
}
