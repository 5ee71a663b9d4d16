#include "capture/camera_stream.h"

#include <gst/app/gstappsink.h>

#include "capture/frame_slot.h"
#include "capture/mode_caps.h"

namespace {

GstFlowReturn TakeSample(GstAppSink* sink, gpointer slot) {
  if (GstSample* sample = gst_app_sink_pull_sample(sink))
    static_cast<FrameSlot*>(slot)->put(sample);
  return GST_FLOW_OK;
}

// Runs in the thread that posts the message; the waiting thread learns of it at once.
GstBusSyncReply WatchBus(GstBus*, GstMessage* message, gpointer slot) {
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    GError* failure = nullptr;
    gst_message_parse_error(message, &failure, nullptr);
    static_cast<FrameSlot*>(slot)->fail(QString::fromUtf8(failure->message));
    g_clear_error(&failure);
  } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
    static_cast<FrameSlot*>(slot)->fail(QStringLiteral("the camera stopped sending pictures"));
  }
  // Nobody reads the bus, so nothing may pile up on it during a long stream.
  return GST_BUS_DROP;
}

// A decoder's video output appears once the stream is known.
void LinkNewPad(GstElement*, GstPad* pad, gpointer filter) {
  GstPad* input = gst_element_get_static_pad(GST_ELEMENT(filter), "sink");
  if (!gst_pad_is_linked(input)) gst_pad_link(pad, input);
  gst_object_unref(input);
}

// The modes a device opened by its path offers, read once it is open (READY).
GstCaps* ProbeModes(GstElement* pipeline, GstElement* source) {
  if (gst_element_set_state(pipeline, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) return nullptr;
  GstPad* output = gst_element_get_static_pad(source, "src");
  GstCaps* caps = output ? gst_pad_query_caps(output, nullptr) : nullptr;
  if (output) gst_object_unref(output);
  return caps;
}

QString StartFailure(const FrameSlot& slot) {
  const QString reason = slot.trouble();
  return reason.isEmpty() ? QStringLiteral("the camera could not be started") : reason;
}

}  // namespace

std::unique_ptr<CameraStream> CameraStream::Start(CameraInput input, std::optional<QSize> limits,
                                                  FrameSlot& slot, QString* error) {
  GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  if (!filter || !sink) {
    for (GstElement* element : {filter, sink}) {
      if (element) ElementUnref()(element);
    }
    *error = QStringLiteral("a GStreamer element of the camera's pipeline is missing");
    return nullptr;
  }
  GstElement* pipeline = gst_pipeline_new("camera");
  std::unique_ptr<CameraStream> stream(new CameraStream(pipeline));
  GstElement* source = input.element.release();
  gst_bin_add_many(GST_BIN(pipeline), source, filter, sink, nullptr);

  g_object_set(sink, "max-buffers", 1u, "drop", TRUE, "sync", input.realTime ? TRUE : FALSE,
               nullptr);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = TakeSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, &slot, nullptr);
  GstBus* bus = gst_element_get_bus(pipeline);
  gst_bus_set_sync_handler(bus, WatchBus, &slot, nullptr);
  gst_object_unref(bus);
  slot.restart();

  GstPad* output = gst_element_get_static_pad(source, "src");
  const bool linked = output ? gst_element_link(source, filter) : true;
  if (output) {
    gst_object_unref(output);
  } else {
    g_signal_connect(source, "pad-added", G_CALLBACK(LinkNewPad), filter);
  }
  if (!linked || !gst_element_link(filter, sink)) {
    *error = QStringLiteral("the camera's source gives no pictures that can be taken");
    return nullptr;
  }

  GstCaps* modes = input.modes.release();
  if (!modes && input.probeModes) {
    modes = ProbeModes(pipeline, source);
    if (!modes) {
      *error = StartFailure(slot);
      return nullptr;
    }
  }
  GstCaps* wanted = CapsForMode(ChooseMode(ModesFromCaps(modes), limits));
  if (modes) gst_caps_unref(modes);
  g_object_set(filter, "caps", wanted, nullptr);
  gst_caps_unref(wanted);

  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    *error = StartFailure(slot);
    return nullptr;
  }
  return stream;
}

CameraStream::~CameraStream() {
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  gst_object_unref(pipeline_);
}
