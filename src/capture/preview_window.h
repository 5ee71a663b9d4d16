#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include "capture/camera.h"

// "Tarnwick Preview": the camera's pictures as they come, scaled to the window with their
// proportions kept, or in their place why there is none. It only shows what it is given;
// whoever feeds it grabs the pictures off the window's thread. Escape closes it.
class PreviewWindow : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewWindow(QWidget* parent = nullptr);

  // A picture, or the reason of a grab that brought none.
  void showGrab(const Grab& grab);

  QImage picture() const { return picture_; }
  QString text() const { return text_; }

 signals:
  void closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QImage picture_;
  QString text_;
};
