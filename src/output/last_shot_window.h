#pragma once

#include <QImage>
#include <QWidget>

#include "core/hand_over.h"

class QLabel;

// "Show Last Shot": the newest shot of the save folder scaled to fit, with its file name and
// time under it; it follows each shot written while it is open (showShot). Folders and
// files are read off the window's thread.
class LastShotWindow : public QWidget {
  Q_OBJECT

 public:
  explicit LastShotWindow(const QString& folder, QWidget* parent = nullptr);

  // A shot that has just been written: shown once it is read.
  void showShot(const QString& path);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showRead(quint64 request, const QString& path, const QImage& picture);
  void fitPicture();

  QString folder_;
  quint64 requests_ = 0;
  QImage picture_;
  QLabel* pictureLabel_;
  QLabel* caption_;
  SerialWorker reader_;
};
