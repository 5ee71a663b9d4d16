#pragma once

#include <QString>

#include "dimensions/dimension_host.h"

// Stands in for the main window: keeps the tags and the caption it is given and counts
// the calls that bring capture back.
class FakeHost : public DimensionHost {
 public:
  QString frame2Tag() const override { return QString::fromUtf8(kFrame2Tag); }
  void setDimension(const Dimension& dimension, const QString& caption) override {
    tags = dimension;
    this->caption = caption;
    ++dimensionCalls;
  }
  void restoreCapture() override { ++restoreCalls; }

  Dimension tags;
  QString caption;
  int dimensionCalls = 0;
  int restoreCalls = 0;
};
