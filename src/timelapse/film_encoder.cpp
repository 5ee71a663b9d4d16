/*
 * Drives one GStreamer pipeline that turns RGB32 QImages into a film file. Start builds and links
 * the elements, sets caps and bitrate, and sets the pipeline playing. Add then pushes one
 * timestamped buffer per frame, blocking while the appsrc queue is full, and Finish sends
 * end-of-stream and waits for it on the bus. Errors from GStreamer's own threads reach the caller
 * only through the bus, which Failure reads.
 */
#include "timelapse/film_encoder.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <QFile>

#include "core/hand_over.h"

namespace {

// Frames that may wait for the encoder: enough to keep it busy while the next shot is
// read, few enough that large frames do not pile up in memory.
constexpr int kQueuedFrames = 4;
// How long one look at the bus lasts while the queue is full.
constexpr GstClockTime kPollSlice = 2 * GST_MSECOND;
// Bits per pixel of each frame: a time-lapse changes much from frame to frame.
constexpr double kBitsPerPixel = 0.2;

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// Format_RGB32 stores 0xffRRGGBB as native-endian 32-bit words, so its bytes in memory run B, G,
// R, x on little-endian machines and x, R, G, B on big-endian ones; the caps must name that byte
// order.
constexpr const char* kRgb32 = "BGRx";
#else
constexpr const char* kRgb32 = "xRGB";
#endif

// Fast settings: a film of thousands of frames should take minutes, not hours.
void Configure(GstElement* encoder, const QByteArray& name, qint64 bitrate) {
  // Each encoder names its rate property differently; `bitrate` arrives in bit/s and only x264enc
  // takes kbit/s. An encoder not named here keeps its own defaults.
  const QByteArray bits = QByteArray::number(bitrate);
  const QByteArray threads = QByteArray::number(g_get_num_processors());
  if (name == "vp9enc" || name == "vp8enc") {
    gst_util_set_object_arg(G_OBJECT(encoder), "deadline", "1");  // realtime
    gst_util_set_object_arg(G_OBJECT(encoder), "cpu-used", "8");
    gst_util_set_object_arg(G_OBJECT(encoder), "target-bitrate", bits.constData());
    gst_util_set_object_arg(G_OBJECT(encoder), "threads", threads.constData());
    if (name == "vp9enc") gst_util_set_object_arg(G_OBJECT(encoder), "row-mt", "true");
  } else if (name == "x264enc") {
    gst_util_set_object_arg(G_OBJECT(encoder), "speed-preset", "veryfast");
    gst_util_set_object_arg(G_OBJECT(encoder), "bitrate",
                            QByteArray::number(bitrate / 1000).constData());  // kbit/s
  } else if (name == "openh264enc") {
    gst_util_set_object_arg(G_OBJECT(encoder), "bitrate", bits.constData());
  }
}

// The parsed GError is a copy that must be freed here; a message without one falls back to a fixed
// text.
QString ErrorText(GstMessage* message) {
  GError* error = nullptr;
  gst_message_parse_error(message, &error, nullptr);
  const QString text = QString::fromUtf8(error ? error->message : "unknown error");
  if (error) g_error_free(error);
  return text;
}

}  // namespace

FilmEncoder::FilmEncoder(GstElement* pipeline, GstElement* source, int fps, qsizetype frameBytes)
    : pipeline_(pipeline),
      source_(source),
      bus_(gst_element_get_bus(pipeline)),
      fps_(fps),
      frameBytes_(frameBytes) {}

// Setting NULL first stops GStreamer's streaming threads before the bus and pipeline references
// are dropped.
FilmEncoder::~FilmEncoder() {
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  gst_object_unref(bus_);
  gst_object_unref(pipeline_);
}

std::unique_ptr<FilmEncoder> FilmEncoder::Start(FilmFormat format, const QSize& size, int fps,
                                                const QString& path, QString* error) {
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  const QList<QByteArray> chain = FilmElements(format);
  if (chain.isEmpty()) {
    *error = QStringLiteral("no GStreamer encoder for %1 is installed").arg(FilmFormatName(format));
    return nullptr;
  }
  // The list order is the link order, so elements.first() is the appsrc and elements.at(2) the
  // encoder, as the calls below rely on.
  QList<QByteArray> names = {"appsrc", "videoconvert"};
  names << chain << "filesink";
  GstElement* pipeline = gst_pipeline_new("film");
  QList<GstElement*> elements;
  for (const QByteArray& name : names) {
    GstElement* element = gst_element_factory_make(name.constData(), nullptr);
    if (!element) {
      gst_object_unref(pipeline);
      *error = QStringLiteral("the GStreamer element %1 is missing").arg(QString::fromLatin1(name));
      return nullptr;
    }
    gst_bin_add(GST_BIN(pipeline), element);
    elements.append(element);
  }
  // Four bytes per RGB32 pixel: 1280×720 gives 3,686,400 bytes, so the appsrc limit set below is
  // 14,745,600 bytes.
  const qsizetype frameBytes = qsizetype(size.width()) * size.height() * 4;
  std::unique_ptr<FilmEncoder> encoder(
      new FilmEncoder(pipeline, elements.first(), fps, frameBytes));

  GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, kRgb32, "width",
                                      G_TYPE_INT, size.width(), "height", G_TYPE_INT, size.height(),
                                      "framerate", GST_TYPE_FRACTION, fps, 1, "pixel-aspect-ratio",
                                      GST_TYPE_FRACTION, 1, 1, nullptr);
  // TIME format means the buffer timestamps are nanoseconds; max-bytes bounds the queue to four
  // frames.
  g_object_set(elements.first(), "caps", caps, "format", GST_FORMAT_TIME, "max-bytes",
               guint64(kQueuedFrames * frameBytes), nullptr);
  gst_caps_unref(caps);
  // For example 0.2 × 1280 × 720 × 25 fps gives 4,608,000 bit/s.
  Configure(elements.at(2), chain.first(),
            qint64(kBitsPerPixel * size.width() * size.height() * fps));
  g_object_set(elements.last(), "location", QFile::encodeName(path).constData(), nullptr);

  for (qsizetype i = 0; i + 1 < elements.size(); ++i) {
    if (!gst_element_link(elements.at(i), elements.at(i + 1))) {
      *error = QStringLiteral("the GStreamer elements %1 and %2 do not fit together")
                   .arg(QString::fromLatin1(names.at(i)), QString::fromLatin1(names.at(i + 1)));
      return nullptr;
    }
  }
  // An element that fails to start may post its reason on the bus; Failure(0) takes it without
  // waiting, and a generic text covers the case where none was posted.
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    *error = encoder->Failure(0);
    if (error->isEmpty()) *error = QStringLiteral("the encoder could not be started");
    return nullptr;
  }
  return encoder;
}

bool FilmEncoder::Add(const QImage& frame, QString* error) {
  GstAppSrc* source = GST_APP_SRC(source_);
  // Waits while the encoder is behind; a failure ends the wait.
  *error = Failure(0);
  // Each poll blocks up to 2 ms for an error, so the loop waits between looks at the queue level
  // instead of spinning.
  while (error->isEmpty() &&
         gst_app_src_get_current_level_bytes(source) >= quint64(kQueuedFrames * frameBytes_)) {
    *error = Failure(kPollSlice);
  }
  if (!error->isEmpty()) return false;

  // The buffer shares the image's pixels and lets the image go when GStreamer is done, on
  // one of its threads.
  auto* held = new QImage(frame);
  hand_over::Release(held);
  // READONLY keeps GStreamer from writing into the shared pixels; the heap QImage is the user data
  // that the destroy callback deletes.
  GstBuffer* buffer = gst_buffer_new_wrapped_full(
      GST_MEMORY_FLAG_READONLY, const_cast<uchar*>(held->constBits()), held->sizeInBytes(), 0,
      held->sizeInBytes(), held, [](gpointer image) {
        hand_over::Acquire(image);
        delete static_cast<QImage*>(image);
      });
  // Timestamps come from the frame count, not summed durations, so rounding never drifts: at 30
  // fps frame 0 lasts 33,333,333 ns and frame 2 ends at exactly 100,000,000 ns.
  const GstClockTime start = gst_util_uint64_scale(frames_, GST_SECOND, fps_);
  ++frames_;
  GST_BUFFER_PTS(buffer) = start;
  GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(frames_, GST_SECOND, fps_) - start;
  // push_buffer takes ownership of the buffer even when it fails, so nothing is unreffed here.
  if (gst_app_src_push_buffer(source, buffer) != GST_FLOW_OK) {
    *error = QStringLiteral("the encoder stopped taking frames");
    return false;
  }
  return true;
}

bool FilmEncoder::Finish(QString* error) {
  gst_app_src_end_of_stream(GST_APP_SRC(source_));
  // Blocks without a time limit until end-of-stream or an error reaches the bus; only EOS means
  // the file was written to its end.
  GstMessage* message = gst_bus_timed_pop_filtered(
      bus_, GST_CLOCK_TIME_NONE, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  const bool complete = GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
  if (!complete) *error = ErrorText(message);
  gst_message_unref(message);
  return complete;
}

QString FilmEncoder::Failure(quint64 wait) {
  GstMessage* message = gst_bus_timed_pop_filtered(bus_, wait, GST_MESSAGE_ERROR);
  if (!message) return {};
  const QString text = ErrorText(message);
  gst_message_unref(message);
  return text;
}
