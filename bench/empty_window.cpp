// The memory baseline: an empty Qt Widgets window, shown and idle.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(536, 529);
  window.show();
  return QApplication::exec();
}
