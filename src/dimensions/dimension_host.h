#pragma once

#include <QString>

#include "dimensions/dimension.h"

// What the dimension frame and the custom dimension dialog need of the main window,
// so that neither depends on its class.
class DimensionHost {
 public:
  virtual ~DimensionHost() = default;

  // The main window's Frame2 "Tag" ("Image Dimensions - ").
  virtual QString frame2Tag() const = 0;
  // Puts the dimension into lblHeight's and lblWidth's tags (height first) and sets
  // Frame2's caption.
  virtual void setDimension(const Dimension& dimension, const QString& caption) = 0;
  // Brings capture back to what it was before "Change Dimension": the timer runs again
  // and, when the switch shows "Turn Off", the camera and the countdown resume.
  virtual void restoreCapture() = 0;
};
