#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include "core/routines.h"

class QCheckBox;
class QLabel;

// Where the splash's parts go for a picture of the given size, in twips (15 a pixel).
struct SplashGeometry {
  int width;       // the window and Image1
  int height;      // the window and Image1: the picture and a 300-twip strip below it
  int checkTop;    // Check1.Top: 20 twips short of the bottom edge
  int rightLine;   // Line3's x
  int bottomLine;  // Line4's y
};
SplashGeometry splashGeometry(QSize picturePixels);


// A borderless white window that shows the first picture of the "Splash" folder (found by
// FindOptionalFile) for a few seconds, with a box to hide it at later starts.
class Splash : public QWidget {
  Q_OBJECT

 public:
  explicit Splash(QString folder = FindOptionalFile(QStringLiteral("Splash")), double showSeconds = 4.0);

  // Shows the picture centred for the given seconds, then hides it; returns at once when
  // "ShowAgain" is not 0, or the folder holds no ordinary file, or the first one is no
  // picture.
  void SplashShow();

  // Returns when at least `seconds` have passed, handling the window system's events
  // meanwhile.
  static void Pause(double seconds);

 private slots:
  void Check1_Click();

 private:
  QString firstPicture() const;

  QString folder_;
  double showSeconds_;
  QLabel* Image1;
  QCheckBox* Check1;
  QWidget* Line1;
  QWidget* Line2;
  QWidget* Line3;
  QWidget* Line4;
};
