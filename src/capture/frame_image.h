#pragma once

#include <QImage>

typedef struct _GstSample GstSample;

// The picture a frame holds: raw video converted to RGB, or a JPEG frame decoded. Only the
// frame taken for a shot comes through here, so the frames that settle the camera cost no
// decoding. A null image for a frame that cannot be read.
QImage FrameImage(GstSample* sample);
