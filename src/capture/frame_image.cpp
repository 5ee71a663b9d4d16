#include "capture/frame_image.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <QBuffer>
#include <QImageReader>

#include "core/jpeg_data.h"

namespace {

QImage RawImage(GstSample* sample, GstBuffer* buffer) {
  GstVideoInfo info;
  if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) return {};
  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) return {};
  const int width = GST_VIDEO_INFO_WIDTH(&info);
  const int height = GST_VIDEO_INFO_HEIGHT(&info);
  QImage image(width, height, QImage::Format_RGB888);
  GstVideoInfo rgbInfo;
  gst_video_info_set_format(&rgbInfo, GST_VIDEO_FORMAT_RGB, width, height);
  // The converter changes the pixel format only: frame rate and pixel shape must match.
  GST_VIDEO_INFO_FPS_N(&rgbInfo) = GST_VIDEO_INFO_FPS_N(&info);
  GST_VIDEO_INFO_FPS_D(&rgbInfo) = GST_VIDEO_INFO_FPS_D(&info);
  GST_VIDEO_INFO_PAR_N(&rgbInfo) = GST_VIDEO_INFO_PAR_N(&info);
  GST_VIDEO_INFO_PAR_D(&rgbInfo) = GST_VIDEO_INFO_PAR_D(&info);
  // Both lay RGB rows out on 4-byte boundaries, so the converter writes into the image.
  GstBuffer* rgbBuffer =
      gst_buffer_new_wrapped_full(static_cast<GstMemoryFlags>(0), image.bits(), image.sizeInBytes(),
                                  0, image.sizeInBytes(), nullptr, nullptr);
  GstVideoFrame rgbFrame;
  const bool mapped = !image.isNull() &&
                      image.bytesPerLine() == GST_VIDEO_INFO_PLANE_STRIDE(&rgbInfo, 0) &&
                      gst_video_frame_map(&rgbFrame, &rgbInfo, rgbBuffer, GST_MAP_WRITE);
  GstVideoConverter* converter =
      mapped ? gst_video_converter_new(&info, &rgbInfo, nullptr) : nullptr;
  if (converter) {
    gst_video_converter_frame(converter, &frame, &rgbFrame);
    gst_video_converter_free(converter);
  }
  if (mapped) gst_video_frame_unmap(&rgbFrame);
  gst_buffer_unref(rgbBuffer);
  gst_video_frame_unmap(&frame);
  return converter ? image : QImage();
}

// A cut-off frame (a camera unplugged or a connection dropped mid-frame) is no picture: the
// decoder would fill its missing part with grey. A frame larger than the shot is decoded
// straight to the fitted size, which is cheap for JPEG; one decoded whole may need more than
// Qt's default limit for an image (a 48-megapixel camera's picture takes 192 MB).
QImage JpegImage(GstBuffer* buffer, std::optional<QSize> limits) {
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return {};
  QImage image;
  const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(map.data),
                                                  static_cast<qsizetype>(map.size));
  if (IsCompleteJpeg(data)) {
    QBuffer device;
    device.setData(data);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, "jpeg");
    const QSize size = reader.size();
    if (limits && !limits->isEmpty() &&
        (size.width() > limits->width() || size.height() > limits->height())) {
      reader.setScaledSize(size.scaled(*limits, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    const QSize decoded = reader.scaledSize().isValid() ? reader.scaledSize() : size;
    const qint64 megabytes = qint64(decoded.width()) * decoded.height() * 4 / (1024 * 1024) + 1;
    if (megabytes > QImageReader::allocationLimit()) {
      QImageReader::setAllocationLimit(static_cast<int>(megabytes));
    }
    image = reader.read();
  }
  gst_buffer_unmap(buffer, &map);
  return image;
}

}  // namespace

QImage FrameImage(GstSample* sample, std::optional<QSize> limits) {
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstCaps* caps = gst_sample_get_caps(sample);
  if (!buffer || !caps || gst_caps_is_empty(caps)) return {};
  if (gst_structure_has_name(gst_caps_get_structure(caps, 0), "image/jpeg")) {
    return JpegImage(buffer, limits);
  }
  return RawImage(sample, buffer);
}
