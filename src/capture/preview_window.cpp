/*
 * Draws the latest grab. showGrab stores either the picture or the reason, never both, and asks
 * for a repaint. paintEvent fills the window, draws the picture scaled to fit and centred, and
 * draws any text over it.
 */
#include "capture/preview_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

PreviewWindow::PreviewWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), text_(tr("Opening the camera...")) {
  setObjectName(QStringLiteral("PreviewWindow"));
  setWindowTitle(tr("Tarnwick Preview"));
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(160, 120);
  resize(640, 480);
}

void PreviewWindow::showGrab(const Grab& grab) {
  if (grab.frame.isNull()) {
    // A frozen old picture would look like a live one: the reason stands alone.
    picture_ = QImage();
    text_ = tr("No picture from the camera: %1").arg(grab.error);
  } else {
    picture_ = grab.frame;
    text_.clear();
  }
  update();
}

void PreviewWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  if (!picture_.isNull()) {
    // A 640 by 480 picture in an 800 by 400 window, for example, scales to 533 by 400 and is then
    // centred horizontally.
    QRect target(QPoint(), picture_.size().scaled(size(), Qt::KeepAspectRatio));
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture_);
  }
  if (!text_.isEmpty()) {
    painter.setPen(palette().windowText().color());
    painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, text_);
  }
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
  // The signal goes out before the close is accepted; WA_DeleteOnClose then deletes the window.
  emit closed();
  event->accept();
}
