#include "desktop/select_on_focus.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

class SelectOnFocus : public QObject {
 public:
  explicit SelectOnFocus(QLineEdit* box) : QObject(box), box_(box) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // After the click that gave the focus, or the click would clear the selection again.
    if (watched == box_ && event->type() == QEvent::FocusIn) {
      QTimer::singleShot(0, box_, &QLineEdit::selectAll);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QLineEdit* box_;
};

}  // namespace

void SelectAllOnFocus(QLineEdit* box) { box->installEventFilter(new SelectOnFocus(box)); }
