#pragma once

#include <QList>
#include <QSize>

#include <optional>

// One way a camera can deliver its pictures.
struct CameraMode {
  enum class Format { Raw, Jpeg };

  Format format = Format::Raw;
  int width = 0;
  int height = 0;
  double maxFps = 0;

  bool operator==(const CameraMode&) const = default;
};

// The mode a shot fitted into `limits` is taken in: the smallest mode that covers the camera's
// largest picture fitted into the limits (all of the largest when `limits` is empty, as for
// a dimension that does not convert); at that size raw pictures when the camera sends them at
// 10 frames a second or more, since decoding JPEG costs time, else JPEG. Empty for no modes.
std::optional<CameraMode> ChooseMode(const QList<CameraMode>& modes, std::optional<QSize> limits);
