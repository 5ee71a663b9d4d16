#pragma once

#include <QList>
#include <QMenu>

#include "capture/camera_devices.h"
#include "core/hand_over.h"

class QActionGroup;

// The "Camera" menu: the live preview, the cameras found each time it opens, the test
// picture, and a network camera or video file asked for by its address. The current choice is checked; a new one is
// stored in the setting "Camera" and announced by cameraChosen(). The items are built afresh
// from the setting whenever the menu opens.
class CameraMenu : public QMenu {
  Q_OBJECT

 public:
  explicit CameraMenu(QWidget* parent = nullptr);
  ~CameraMenu() override;

 signals:
  void cameraChosen(const QString& camera);
  void previewWanted();

 private:
  // Shows what is known and looks for cameras off the window's thread; the menu fills in
  // when they are found.
  void lookForCameras();
  void rebuild();
  QAction* addChoice(const QString& text, const QString& camera, bool checked);
  void choose(const QString& camera);
  void askForAddress();

  QActionGroup* choices_;
  QList<CameraEntry> cameras_;
  bool listed_ = false;
  HandedWork lookup_;
};
