#include "capture/camera_pipeline.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>

namespace {

// How long one pull waits before the bus is looked at again.
constexpr std::chrono::milliseconds kPollSlice{20};

GstClockTime RunningTime(GstElement* pipeline) {
  GstClock* clock = gst_element_get_clock(pipeline);
  if (!clock) return GST_CLOCK_TIME_NONE;
  const GstClockTime now = gst_clock_get_time(clock);
  gst_object_unref(clock);
  return now - gst_element_get_base_time(pipeline);
}

// Whether the frame's capture began before `start` (both as running time). A frame
// without a usable time stamp counts as fresh.
bool CapturedBefore(GstSample* sample, GstClockTime start) {
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  const GstSegment* segment = gst_sample_get_segment(sample);
  if (!GST_CLOCK_TIME_IS_VALID(start) || !buffer || !segment) return false;
  if (!GST_BUFFER_PTS_IS_VALID(buffer)) return false;
  const GstClockTime captured =
      gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
  return GST_CLOCK_TIME_IS_VALID(captured) && captured < start;
}

// Links the decoder's video output, once it appears, to the converter.
void LinkDecodedPad(GstElement*, GstPad* pad, gpointer converter) {
  GstPad* input = gst_element_get_static_pad(GST_ELEMENT(converter), "sink");
  if (!gst_pad_is_linked(input)) gst_pad_link(pad, input);
  gst_object_unref(input);
}

QImage ToImage(GstSample* sample) {
  GstVideoInfo info;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  if (!buffer || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) return {};
  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) return {};
  const QImage image = QImage(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                              GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                              GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB888)
                           .copy();
  gst_video_frame_unmap(&frame);
  return image;
}

}  // namespace

CameraPipeline::CameraPipeline(GstElement* pipeline, GstElement* sink)
    : pipeline_(pipeline), sink_(sink), bus_(gst_element_get_bus(pipeline)) {}

CameraPipeline::~CameraPipeline() {
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  gst_object_unref(bus_);
  gst_object_unref(sink_);
  gst_object_unref(pipeline_);
}

std::unique_ptr<CameraPipeline> CameraPipeline::Start(GstElement* source, QString* error) {
  GstElement* pipeline = gst_pipeline_new("camera");
  gst_bin_add(GST_BIN(pipeline), source);
  // decodebin sits in the pipeline itself: inside a sub-bin a live source never gets
  // that bin past PAUSED.
  GstElement* decoder = gst_element_factory_make("decodebin", nullptr);
  GstElement* converter = gst_element_factory_make("videoconvert", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  if (!decoder || !converter || !sink) {
    for (GstElement* element : {decoder, converter, sink}) {
      if (element) gst_object_unref(gst_object_ref_sink(element));
    }
    gst_object_unref(pipeline);
    *error = QStringLiteral("a GStreamer element of the frame converter is missing");
    return nullptr;
  }
  GstCaps* rgb = gst_caps_from_string("video/x-raw,format=RGB");
  g_object_set(sink, "caps", rgb, "max-buffers", 1u, "drop", TRUE, "sync", FALSE, nullptr);
  gst_caps_unref(rgb);
  gst_bin_add_many(GST_BIN(pipeline), decoder, converter, sink, nullptr);
  g_signal_connect(decoder, "pad-added", G_CALLBACK(LinkDecodedPad), converter);
  std::unique_ptr<CameraPipeline> camera(
      new CameraPipeline(pipeline, GST_ELEMENT(gst_object_ref(sink))));
  if (!gst_element_link(source, decoder) || !gst_element_link(converter, sink)) {
    *error = QStringLiteral("the camera's source cannot be linked to the frame converter");
    return nullptr;
  }
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    *error = camera->BusFailure();
    if (error->isEmpty()) *error = QStringLiteral("the camera could not be started");
    return nullptr;
  }
  return camera;
}

QImage CameraPipeline::FreshFrame(std::chrono::milliseconds wait, QString* error) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + wait;
  const GstClockTime start = RunningTime(pipeline_);
  for (;;) {
    *error = BusFailure();
    if (!error->isEmpty()) return {};
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      *error = QStringLiteral("no frame within %1 ms").arg(wait.count());
      return {};
    }
    const auto slice = std::min<std::chrono::nanoseconds>(left, kPollSlice);
    GstSample* sample =
        gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), static_cast<GstClockTime>(slice.count()));
    if (!sample) continue;
    const bool stale = CapturedBefore(sample, start);
    const QImage image = stale ? QImage() : ToImage(sample);
    gst_sample_unref(sample);
    if (stale) continue;
    if (image.isNull()) *error = QStringLiteral("a frame that cannot be read");
    return image;
  }
}

QString CameraPipeline::BusFailure() {
  GstMessage* message =
      gst_bus_pop_filtered(bus_, static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
  if (!message) return {};
  QString text = QStringLiteral("the camera stopped sending pictures");
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    GError* failure = nullptr;
    gst_message_parse_error(message, &failure, nullptr);
    text = QString::fromUtf8(failure->message);
    g_clear_error(&failure);
  }
  gst_message_unref(message);
  return text;
}
