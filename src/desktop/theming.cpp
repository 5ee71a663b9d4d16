/*
 * Applies the optional skin file and the hand cursor to a window. ApplySkin paints the button-face
 * colours, then sets the file's text as the style sheet. LoadHandCursor reads the cursor's picture
 * through Qt's image readers and its hotspot from the file's own header. InstallHandCursor hangs a
 * HandCursorSwitch, owned by the window, on the window, its buttons and its arrow widgets; on each
 * mouse entry and move that filter sets or unsets the window's cursor.
 */
#include "desktop/theming.h"

#include <QAbstractScrollArea>
#include <QDataStream>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPixmap>
#include <QSet>
#include <QWidget>

#include "desktop/window_routines.h"

namespace {

// Watches mouse entry and movement over the widgets and sets the window's cursor.
class HandCursorSwitch : public QObject {
 public:
  HandCursorSwitch(QWidget* window, const QList<QWidget*>& buttons, const QCursor& hand)
      : QObject(window), window_(window), buttons_(buttons), hand_(hand) {}

  void watch(QWidget* widget) {
    // Movement without a pressed button reaches only widgets that track the mouse.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    watched_.insert(widget);
    // A scroll area's mouse events arrive at its viewport, so the viewport is watched too.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) watch(area->viewport());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter only looks: returning false lets every event go on to its widget.
    if (event->type() != QEvent::Enter && event->type() != QEvent::MouseMove) return false;
    if (window_->cursor().shape() == Qt::WaitCursor) return false;
    if (buttons_.contains(pointedAt(static_cast<QWidget*>(watched), event))) {
      window_->setCursor(hand_);
    } else {
      window_->unsetCursor();
    }
    return false;
  }

 private:
  // A move that a button ignores goes on to its parents: the watched widget deepest
  // under the pointer decides, not the one the event has reached.
  QWidget* pointedAt(QWidget* receiver, QEvent* event) const {
    const auto* pointer = dynamic_cast<QSinglePointEvent*>(event);
    if (!pointer) return receiver;
    for (QWidget* w = receiver->childAt(pointer->position().toPoint()); w && w != receiver;
         w = w->parentWidget()) {
      // childAt gives the deepest child under the pointer; walking up from it finds the nearest
      // watched widget, so a label inside a button still counts as that button.
      if (watched_.contains(w)) return w;
    }
    return receiver;
  }

  QWidget* window_;
  QList<QWidget*> buttons_;
  QSet<QObject*> watched_;
  QCursor hand_;
};

// A .cur file's first directory entry holds the hotspot: x in bytes 10-11, y in 12-13.
QPoint cursorHotspot(const QByteArray& file, QSize picture) {
  const QPoint centre(-1, -1);  // QCursor's "middle of the picture"
  QDataStream in(file);
  in.setByteOrder(QDataStream::LittleEndian);
  quint16 reserved = 0, type = 0, count = 0, x = 0, y = 0;
  quint8 width = 0, height = 0, colours = 0, unused = 0;
  in >> reserved >> type >> count >> width >> height >> colours >> unused >> x >> y;
  // Type 2 marks a cursor file; an icon file, or a file too short to hold the entry, leaves the
  // hotspot in the middle.
  if (in.status() != QDataStream::Ok || type != 2) return centre;
  const QPoint hotspot(x, y);
  // Example: in a 32 by 32 picture a hotspot of (40, 5) lies outside, so the middle is used
  // instead.
  return QRect(QPoint(0, 0), picture).contains(hotspot) ? hotspot : centre;
}

}  // namespace

void ApplySkin(QWidget* form, const QString& path) {
  if (!QFileInfo(path).isFile()) return;
  ApplyButtonFaceColors(form);
  QFile skin(path);
  if (!skin.open(QIODevice::ReadOnly)) {
    qWarning("Tarnwick: the skin %s cannot be read: %s", qPrintable(path), qPrintable(skin.errorString()));
    return;
  }
  const QByteArray text = skin.readAll();
  // readAll reports no failure of its own, so the file's error state is checked after it.
  if (skin.error() != QFileDevice::NoError) {
    qWarning("Tarnwick: the skin %s cannot be read: %s", qPrintable(path), qPrintable(skin.errorString()));
    return;
  }
  form->setStyleSheet(QString::fromUtf8(text));
}

std::optional<QCursor> LoadHandCursor(const QString& path) {
  if (!FileExists(path)) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  // The picture is decoded from the path by Qt's readers; the bytes read above serve only for the
  // hotspot.
  const QImage picture = QImageReader(path).read();
  if (picture.isNull()) return std::nullopt;
  const QPoint hotspot = cursorHotspot(bytes, picture.size());
  return QCursor(QPixmap::fromImage(picture), hotspot.x(), hotspot.y());
}

void InstallHandCursor(QWidget* window, const QList<QWidget*>& buttons,
                       const QList<QWidget*>& arrowWidgets, const QCursor& hand) {
  auto* cursorSwitch = new HandCursorSwitch(window, buttons, hand);
  cursorSwitch->watch(window);
  for (QWidget* widget : buttons) cursorSwitch->watch(widget);
  // The arrow widgets are watched but are not in buttons_, so entering them unsets the hand.
  for (QWidget* widget : arrowWidgets) cursorSwitch->watch(widget);
}
