/*
 * Picks the capture mode for a shot in three steps: it finds the largest mode, fits that size into
 * the limits, takes the smallest mode that still covers the fitted size, and then, among modes of
 * exactly that size, prefers raw over JPEG when raw is fast enough. For example, with 1920x1080
 * raw at 5 fps, 1920x1080 JPEG at 30 fps, 1280x720 raw at 10 fps and limits of 1280x1280, the
 * fitted size is 1280x720, so the 1280x720 raw mode at 10 fps wins.
 */
#include "capture/camera_mode.h"

#include <algorithm>

#include "capture/fitting.h"

namespace {

// Raw pictures at fewer frames a second than this make a camera settle slowly.
constexpr double kBriskFps = 10;

qint64 Area(const CameraMode& mode) { return qint64(mode.width) * mode.height; }

bool Smaller(const CameraMode& a, const CameraMode& b) {
  // Equal areas are ordered by width, so two sizes compare equal only when both sides match.
  return Area(a) != Area(b) ? Area(a) < Area(b) : a.width < b.width;
}

}  // namespace

std::optional<CameraMode> ChooseMode(const QList<CameraMode>& modes, std::optional<QSize> limits) {
  if (modes.isEmpty()) return std::nullopt;
  const CameraMode largest = *std::max_element(modes.begin(), modes.end(), Smaller);
  const QSize largestSize(largest.width, largest.height);
  const QSize wanted =
      limits ? FittedSize(largestSize, limits->width(), limits->height()) : largestSize;
  std::optional<CameraMode> size;
  for (const CameraMode& mode : modes) {
    if (mode.width >= wanted.width() && mode.height >= wanted.height() &&
        (!size || Smaller(mode, *size))) {
      size = mode;
    }
  }
  // Falls back to the largest mode when no mode covers the wanted size.
  if (!size) size = largest;
  std::optional<CameraMode> raw;
  std::optional<CameraMode> jpeg;
  for (const CameraMode& mode : modes) {
    if (mode.width != size->width || mode.height != size->height) continue;
    // Keeps the fastest mode of each format at the chosen size; at least one of the two is filled,
    // since the size came from the list.
    std::optional<CameraMode>& best = mode.format == CameraMode::Format::Raw ? raw : jpeg;
    if (!best || mode.maxFps > best->maxFps) best = mode;
  }
  // Raw is returned when it reaches the brisk rate or when there is no JPEG mode at this size.
  if (raw && (raw->maxFps >= kBriskFps || !jpeg)) return raw;
  return jpeg;
}
