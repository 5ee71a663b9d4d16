#include "capture/frame_image.h"

#include <gst/gst.h>
#include <gst/video/video.h>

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

QImage JpegImage(GstBuffer* buffer) {
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return {};
  QImage image = QImage::fromData(map.data, static_cast<int>(map.size), "JPEG");
  gst_buffer_unmap(buffer, &map);
  return image;
}

}  // namespace

QImage FrameImage(GstSample* sample) {
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstCaps* caps = gst_sample_get_caps(sample);
  if (!buffer || !caps || gst_caps_is_empty(caps)) return {};
  if (gst_structure_has_name(gst_caps_get_structure(caps, 0), "image/jpeg")) {
    return JpegImage(buffer);
  }
  return RawImage(sample, buffer);
}
