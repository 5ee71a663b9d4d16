/*
 * Reads a written film back with GStreamer for tests. DiscoverFilm asks a discoverer for the
 * duration, the container, and the size, frame rate and codec of the first video stream, and puts
 * any failure text into FilmFacts.error. DecodeFilm plays the file through decodebin into an
 * appsink as RGB and copies each frame into a QImage. FolderEntries lists a folder with hidden and
 * system entries. Both GStreamer helpers initialise GStreamer on first use and release the
 * references they take.
 */
#include "film_probe.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>

#include <QDir>
#include <QFile>

namespace {

// Gives the name of the first structure of the caps, such as "video/x-h264"; null or empty caps
// give an empty string.
QString CapsName(GstCaps* caps) {
  if (!caps || gst_caps_is_empty(caps)) return {};
  return QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
}

// Copies the message and frees the GError; a null error gives a fixed text.
QString TakeError(GError* error) {
  const QString text = QString::fromUtf8(error ? error->message : "unknown error");
  if (error) g_error_free(error);
  return text;
}

}  // namespace

FilmFacts DiscoverFilm(const QString& path) {
  // Initialises GStreamer only once per process; later calls find it initialised.
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  FilmFacts facts;
  GError* error = nullptr;
  // Allows 30 s for each discovered URI.
  GstDiscoverer* discoverer = gst_discoverer_new(30 * GST_SECOND, &error);
  if (!discoverer) {
    facts.error = TakeError(error);
    return facts;
  }
  // The discoverer takes a URI, so the local path becomes a file URI.
  gchar* uri = gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr);
  GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri, &error);
  g_free(uri);
  // A result other than OK counts as failure even when info exists; the text comes from error, or
  // is the fixed text when none was set.
  if (!info || gst_discoverer_info_get_result(info) != GST_DISCOVERER_OK) {
    facts.error = TakeError(error);
  } else {
    // Frees any error left set despite an OK result.
    if (error) g_error_free(error);
    // GStreamer gives the duration in nanoseconds.
    facts.durationNs = qint64(gst_discoverer_info_get_duration(info));
    GstDiscovererStreamInfo* top = gst_discoverer_info_get_stream_info(info);
    GstCaps* topCaps = gst_discoverer_stream_info_get_caps(top);
    facts.container = CapsName(topCaps);
    if (topCaps) gst_caps_unref(topCaps);
    gst_discoverer_stream_info_unref(top);
    GList* videos = gst_discoverer_info_get_video_streams(info);
    // Only the first video stream is read; a file without one keeps its duration and container but
    // also gets an error.
    if (videos) {
      auto* video = GST_DISCOVERER_VIDEO_INFO(videos->data);
      facts.width = int(gst_discoverer_video_info_get_width(video));
      facts.height = int(gst_discoverer_video_info_get_height(video));
      facts.fpsNumerator = int(gst_discoverer_video_info_get_framerate_num(video));
      facts.fpsDenominator = int(gst_discoverer_video_info_get_framerate_denom(video));
      // The codec is named by the video stream's caps, while the container was named by the top
      // stream's.
      GstCaps* caps = gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(video));
      facts.codec = CapsName(caps);
      if (caps) gst_caps_unref(caps);
    } else {
      facts.error = QStringLiteral("no video stream");
    }
    gst_discoverer_stream_info_list_free(videos);
  }
  if (info) gst_discoverer_info_unref(info);
  g_object_unref(discoverer);
  return facts;
}

QList<QImage> DecodeFilm(const QString& path, QString* error) {
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  QList<QImage> frames;
  // videoconvert and the caps filter force packed RGB to match QImage::Format_RGB888; sync=false
  // lets the sink take frames as fast as they decode rather than at playback speed.
  GstElement* pipeline = gst_parse_launch(
      "filesrc name=file ! decodebin ! videoconvert ! video/x-raw,format=RGB "
      "! appsink name=sink sync=false",
      nullptr);
  GstElement* file = gst_bin_get_by_name(GST_BIN(pipeline), "file");
  g_object_set(file, "location", QFile::encodeName(path).constData(), nullptr);
  gst_object_unref(file);
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  // pull_sample blocks until a frame arrives and returns null at the end of the stream or on an
  // error, which ends the loop.
  while (GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) {
    GstVideoInfo info;
    GstVideoFrame frame;
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
        gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
      // The view wraps the mapped buffer with its stride, which can exceed width times 3 because
      // rows are padded: a width of 101 gives 303 bytes of pixels in a 304-byte row. copy() makes
      // an owned image before the unmap.
      const QImage view(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                        GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                        GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB888);
      frames.append(view.copy());
      gst_video_frame_unmap(&frame);
    }
    gst_sample_unref(sample);
  }
  GstBus* bus = gst_element_get_bus(pipeline);
  // Looks for an error message once, after the loop, so a failure still returns the frames decoded
  // before it.
  GstMessage* failure = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
  if (failure) {
    GError* gerror = nullptr;
    gst_message_parse_error(failure, &gerror, nullptr);
    *error = TakeError(gerror);
    gst_message_unref(failure);
  }
  gst_object_unref(bus);
  // The pipeline is set to the NULL state before its last references are dropped, as GStreamer
  // requires before an element is freed.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(sink);
  gst_object_unref(pipeline);
  return frames;
}

QStringList FolderEntries(const QString& folder) {
  // Lists everything except . and .., hidden and system entries included.
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot);
}
