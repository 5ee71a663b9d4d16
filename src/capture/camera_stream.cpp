#include "capture/camera_stream.h"

#include <gst/app/gstappsink.h>

#include "capture/frame_slot.h"
#include "capture/mode_caps.h"
#include "core/hand_over.h"

namespace {

// The stream's callbacks each hold the slot: GStreamer may run one while the pipeline stops,
// and lets go of it (through ReleaseSlot) only once none runs any more.
using SlotHold = std::shared_ptr<FrameSlot>;

// GStreamer hands the holds between its threads in ways ThreadSanitizer cannot see: the
// marks tell it.
gpointer HoldSlot(const SlotHold& slot) {
  auto* hold = new SlotHold(slot);
  hand_over::Release(hold);
  return hold;
}

void ReleaseSlot(gpointer hold) {
  hand_over::Acquire(hold);
  delete static_cast<SlotHold*>(hold);
}

// Runs `use` on the slot that `hold` holds.
template <typename Use>
void UseSlot(gpointer hold, Use use) {
  hand_over::Acquire(hold);
  use(**static_cast<SlotHold*>(hold));
  hand_over::Release(hold);
}

GstFlowReturn TakeSample(GstAppSink* sink, gpointer hold) {
  if (GstSample* sample = gst_app_sink_pull_sample(sink)) {
    UseSlot(hold, [sample](FrameSlot& slot) { slot.put(sample); });
  }
  return GST_FLOW_OK;
}

// Runs in the thread that posts the message; the waiting thread learns of it at once.
GstBusSyncReply WatchBus(GstBus*, GstMessage* message, gpointer hold) {
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    GError* failure = nullptr;
    gst_message_parse_error(message, &failure, nullptr);
    const QString reason = QString::fromUtf8(failure->message);
    UseSlot(hold, [&reason](FrameSlot& slot) { slot.fail(reason); });
    g_clear_error(&failure);
  } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
    UseSlot(hold, [](FrameSlot& slot) { slot.fail(QStringLiteral("the camera stopped sending pictures")); });
  }
  // Nobody reads the bus, so nothing may pile up on it during a long stream. A dropped
  // message is ours to free: it holds its source, and so the whole pipeline, alive.
  gst_message_unref(message);
  return GST_BUS_DROP;
}

// A decoder's video output appears once the stream is known.
void LinkNewPad(GstElement*, GstPad* pad, gpointer filter) {
  const GstRef<GstPad> input(gst_element_get_static_pad(GST_ELEMENT(filter), "sink"));
  if (!gst_pad_is_linked(input.get())) gst_pad_link(pad, input.get());
}

// The modes a device opened by its path offers, read once it is open (READY).
GstRef<GstCaps> ProbeModes(GstElement* pipeline, GstElement* source) {
  if (gst_element_set_state(pipeline, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) return {};
  const GstRef<GstPad> output(gst_element_get_static_pad(source, "src"));
  return GstRef<GstCaps>(output ? gst_pad_query_caps(output.get(), nullptr) : nullptr);
}

QString StartFailure(const FrameSlot& slot) {
  const QString reason = slot.trouble();
  return reason.isEmpty() ? QStringLiteral("the camera could not be started") : reason;
}

}  // namespace

std::unique_ptr<CameraStream> CameraStream::Start(CameraInput input, std::optional<QSize> limits,
                                                  const std::shared_ptr<FrameSlot>& slot,
                                                  QString* error) {
  GstRef<GstElement> filter = AdoptFloating(gst_element_factory_make("capsfilter", nullptr));
  GstRef<GstElement> sink = AdoptFloating(gst_element_factory_make("appsink", nullptr));
  if (!filter || !sink) {
    *error = QStringLiteral("a GStreamer element of the camera's pipeline is missing");
    return nullptr;
  }
  std::unique_ptr<CameraStream> stream(
      new CameraStream(AdoptFloating(gst_pipeline_new("camera"))));
  GstElement* pipeline = stream->pipeline_.get();
  GstElement* source = input.element.get();
  // The pipeline holds its own references to its elements.
  gst_bin_add_many(GST_BIN(pipeline), source, filter.get(), sink.get(), nullptr);

  g_object_set(sink.get(), "max-buffers", 1u, "drop", TRUE, "sync",
               input.realTime ? TRUE : FALSE, nullptr);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = TakeSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, HoldSlot(slot), ReleaseSlot);
  const GstRef<GstBus> bus(gst_element_get_bus(pipeline));
  gst_bus_set_sync_handler(bus.get(), WatchBus, HoldSlot(slot), ReleaseSlot);
  slot->restart();

  const GstRef<GstPad> output(gst_element_get_static_pad(source, "src"));
  const bool linked = output ? gst_element_link(source, filter.get()) : true;
  if (!output) g_signal_connect(source, "pad-added", G_CALLBACK(LinkNewPad), filter.get());
  if (!linked || !gst_element_link(filter.get(), sink.get())) {
    *error = QStringLiteral("the camera's source gives no pictures that can be taken");
    return nullptr;
  }

  GstRef<GstCaps> modes = std::move(input.modes);
  if (!modes && input.probeModes) {
    modes = ProbeModes(pipeline, source);
    if (!modes) {
      *error = StartFailure(*slot);
      return nullptr;
    }
  }
  const GstRef<GstCaps> wanted = CapsForMode(ChooseMode(ModesFromCaps(modes.get()), limits));
  g_object_set(filter.get(), "caps", wanted.get(), nullptr);

  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    *error = StartFailure(*slot);
    return nullptr;
  }
  return stream;
}

CameraStream::~CameraStream() { gst_element_set_state(pipeline_.get(), GST_STATE_NULL); }
