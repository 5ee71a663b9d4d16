/*
 * Runs a camera through a pipeline of source, decodebin and appsink, and hands out only the frames
 * captured after a request. Start builds and links the pipeline, linking decodebin's output when
 * its pad appears, then sets it playing. FreshFrame and SkipFrame both go through FreshSample,
 * which pulls from the appsink in short slices, checks the bus between pulls and drops samples
 * stamped before the call. ToImage converts only the frame that is taken, writing RGB straight
 * into a QImage's memory. The destructor stops the pipeline before releasing the references the
 * object holds.
 */
#include "capture/camera_pipeline.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>

namespace {

// How long one pull waits before the bus is looked at again.
constexpr std::chrono::milliseconds kPollSlice{20};

// Running time is the clock's time minus the pipeline's base time; without a clock, as before the
// pipeline plays, there is no time at all.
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
  // Without a start time, buffer or segment, nothing can be compared, so the frame counts as
  // fresh.
  if (!GST_CLOCK_TIME_IS_VALID(start) || !buffer || !segment) return false;
  if (!GST_BUFFER_PTS_IS_VALID(buffer)) return false;
  const GstClockTime captured =
      gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
  return GST_CLOCK_TIME_IS_VALID(captured) && captured < start;
}

// Links the decoder's video output, once it appears, to the sink.
void LinkDecodedPad(GstElement*, GstPad* pad, gpointer sink) {
  GstPad* input = gst_element_get_static_pad(GST_ELEMENT(sink), "sink");
  // Only the first pad is linked; any later pad finds the input already linked and stays unlinked.
  if (!gst_pad_is_linked(input)) gst_pad_link(pad, input);
  gst_object_unref(input);
}

// The frame as RGB, converted here rather than in the pipeline so that the frames
// nobody takes cost nothing.
QImage ToImage(GstSample* sample) {
  GstVideoInfo info;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  // Gives a null image when there is no buffer or the caps do not describe video.
  if (!buffer || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) return {};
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
  GstBuffer* rgbBuffer = gst_buffer_new_wrapped_full(static_cast<GstMemoryFlags>(0), image.bits(),
                                                     image.sizeInBytes(), 0, image.sizeInBytes(), nullptr,
                                                     nullptr);
  GstVideoFrame rgbFrame;
  // If the image's row length differs from what GStreamer expects for RGB, nothing is mapped and
  // the result is a null image.
  const bool mapped = image.bytesPerLine() == GST_VIDEO_INFO_PLANE_STRIDE(&rgbInfo, 0) &&
                      gst_video_frame_map(&rgbFrame, &rgbInfo, rgbBuffer, GST_MAP_WRITE);
  GstVideoConverter* converter = mapped ? gst_video_converter_new(&info, &rgbInfo, nullptr) : nullptr;
  if (converter) {
    gst_video_converter_frame(converter, &frame, &rgbFrame);
    gst_video_converter_free(converter);
  }
  if (mapped) gst_video_frame_unmap(&rgbFrame);
  gst_buffer_unref(rgbBuffer);
  gst_video_frame_unmap(&frame);
  // A frame that never got a converter yields a null image, which FreshFrame reports as
  // unreadable.
  return converter ? image : QImage();
}

}  // namespace

// gst_element_get_bus returns a reference of its own, which the destructor releases.
CameraPipeline::CameraPipeline(GstElement* pipeline, GstElement* sink)
    : pipeline_(pipeline), sink_(sink), bus_(gst_element_get_bus(pipeline)) {}

CameraPipeline::~CameraPipeline() {
  // The pipeline is set to NULL before the references are dropped, so that its elements stop
  // streaming first.
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  gst_object_unref(bus_);
  gst_object_unref(sink_);
  gst_object_unref(pipeline_);
}

std::unique_ptr<CameraPipeline> CameraPipeline::Start(GstElement* source, QString* error) {
  GstElement* pipeline = gst_pipeline_new("camera");
  // Once the source is in the bin, unreffing the pipeline on any failure below also disposes of
  // it.
  gst_bin_add(GST_BIN(pipeline), source);
  // decodebin sits in the pipeline itself: inside a sub-bin a live source never gets
  // that bin past PAUSED.
  GstElement* decoder = gst_element_factory_make("decodebin", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  if (!decoder || !sink) {
    // These elements are not yet in a bin, so their floating reference is sunk and then dropped to
    // free them.
    for (GstElement* element : {decoder, sink}) {
      if (element) gst_object_unref(gst_object_ref_sink(element));
    }
    gst_object_unref(pipeline);
    *error = QStringLiteral("a GStreamer element of the frame converter is missing");
    return nullptr;
  }
  GstCaps* raw = gst_caps_from_string("video/x-raw");
  // The raw caps make decodebin decode to video; with one buffer and dropping, the appsink holds
  // only the newest frame, and with sync off, frames arrive as soon as they are decoded.
  g_object_set(sink, "caps", raw, "max-buffers", 1u, "drop", TRUE, "sync", FALSE, nullptr);
  gst_caps_unref(raw);
  gst_bin_add_many(GST_BIN(pipeline), decoder, sink, nullptr);
  g_signal_connect(decoder, "pad-added", G_CALLBACK(LinkDecodedPad), sink);
  // Once wrapped, every early return tears the pipeline down through the destructor; the extra
  // reference on the sink is the one sink_ owns.
  std::unique_ptr<CameraPipeline> camera(
      new CameraPipeline(pipeline, GST_ELEMENT(gst_object_ref(sink))));
  if (!gst_element_link(source, decoder)) {
    *error = QStringLiteral("the camera's source cannot be linked to the frame converter");
    return nullptr;
  }
  // An error on the bus explains a failed start better than the generic text.
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    *error = camera->BusFailure();
    if (error->isEmpty()) *error = QStringLiteral("the camera could not be started");
    return nullptr;
  }
  return camera;
}

QImage CameraPipeline::FreshFrame(std::chrono::milliseconds wait, QString* error) {
  GstSample* sample = FreshSample(wait, error);
  if (!sample) return {};
  const QImage image = ToImage(sample);
  gst_sample_unref(sample);
  if (image.isNull()) *error = QStringLiteral("a frame that cannot be read");
  return image;
}

bool CameraPipeline::SkipFrame(std::chrono::milliseconds wait, QString* error) {
  GstSample* sample = FreshSample(wait, error);
  if (sample) gst_sample_unref(sample);
  // True only when a fresh sample came, whether or not it could be converted.
  return sample != nullptr;
}

GstSample* CameraPipeline::FreshSample(std::chrono::milliseconds wait, QString* error) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + wait;
  // The start is taken once per call, so any frame stamped earlier counts as stale.
  const GstClockTime start = RunningTime(pipeline_);
  for (;;) {
    *error = BusFailure();
    if (!error->isEmpty()) return nullptr;
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      *error = QStringLiteral("no frame within %1 ms").arg(wait.count());
      return nullptr;
    }
    // Each pull waits at most one slice; a 50 ms wait, for example, pulls for 20, 20 and then 10
    // ms.
    const auto slice = std::min<std::chrono::nanoseconds>(left, kPollSlice);
    GstSample* sample =
        gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), static_cast<GstClockTime>(slice.count()));
    if (!sample) continue;
    // A stale frame, such as the one the appsink held before the call, is dropped, and the loop
    // waits for the next.
    if (!CapturedBefore(sample, start)) return sample;
    gst_sample_unref(sample);
  }
}

QString CameraPipeline::BusFailure() {
  // The pop does not block and takes only errors and end of stream; any other message stays on the
  // bus.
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
