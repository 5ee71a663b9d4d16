#pragma once

#include <QImage>
#include <QSize>

#include <optional>

typedef struct _GstSample GstSample;

// The picture a frame holds: raw video converted to RGB, or a JPEG frame decoded. Only the
// frame taken for a shot comes through here, so the frames that settle the camera cost no
// decoding. A JPEG frame larger than `limits` (the size shots are fitted into) comes back
// already fitted. A null image for a frame that cannot be read or is not whole.
QImage FrameImage(GstSample* sample, std::optional<QSize> limits = std::nullopt);
