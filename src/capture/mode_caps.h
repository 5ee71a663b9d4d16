#pragma once

#include <QList>

#include <optional>

#include "capture/camera_mode.h"

#include "capture/gst_ref.h"

// The modes a camera's caps offer: raw video and JPEG, each at its largest size and frame
// rate where the caps give a range or a list. Other formats (H.264, ...) are left out.
QList<CameraMode> ModesFromCaps(const GstCaps* caps);

// The caps that hold a stream to `mode`; without a mode, any raw or JPEG pictures.
GstRef<GstCaps> CapsForMode(const std::optional<CameraMode>& mode);
