/*
 * Checks that opening, grabbing from and releasing a GstCamera leaves no GStreamer element, pad or
 * bus alive. initTestCase switches the leak tracer on through GST_TRACERS before StartGStreamer.
 * It then finds the tracer among the active ones and keeps it for the whole run. After each row,
 * the tracer's "get-live-objects" action lists what survived the camera. Rows cover the built-in
 * test picture and a network camera served by MjpegServer.
 */
#include <QtTest>

#include <gst/gst.h>

#include "capture/gst_camera.h"
#include "capture/gstreamer_start.h"
#include "core/settings.h"
#include "support/mjpeg_server.h"
#include "support/test_env.h"

using namespace std::chrono_literals;
using Clock = Camera::Clock;

namespace {

// GStreamer's leak tracer, switched on before GStreamer starts.
GstTracer* LeaksTracer() {
  // The returned list holds a reference to each tracer. The tracer kept gets a reference of its
  // own, because the list and all its references are dropped just below.
  GList* tracers = gst_tracing_get_active_tracers();
  GstTracer* found = nullptr;
  for (GList* item = tracers; item; item = item->next) {
    GstTracer* tracer = GST_TRACER(item->data);
    // The !found check keeps only the first leaks tracer, so a second reference is never taken.
    if (!found && g_str_equal(G_OBJECT_TYPE_NAME(tracer), "GstLeaksTracer")) {
      found = GST_TRACER(gst_object_ref(tracer));
    }
  }
  g_list_free_full(tracers, gst_object_unref);
  return found;
}

// The type of every element, pad and bus still alive. A sample or a message kept too long
// keeps its pipeline, and so these, alive too.
QStringList LivePipelineObjects(GstTracer* tracer) {
  GstStructure* info = nullptr;
  // The action fills info with a new structure that the caller frees, as done at the end.
  g_signal_emit_by_name(tracer, "get-live-objects", &info);
  QStringList live;
  if (!info) return {"(no answer from the leak tracer)"};
  const GValue* list = gst_structure_get_value(info, "live-objects-list");
  // If the list field is missing, the loop never runs and the result is empty.
  for (guint i = 0; list && i < gst_value_list_get_size(list); ++i) {
    const GstStructure* entry = gst_value_get_structure(gst_value_list_get_value(list, i));
    const GValue* object = gst_structure_get_value(entry, "object");
    if (!object) continue;
    // The value's own type is the fallback. For object values it is replaced by the object's
    // concrete type, so the report names, for example, the exact element class.
    GType type = G_VALUE_TYPE(object);
    if (G_VALUE_HOLDS_OBJECT(object) && g_value_get_object(object)) {
      type = G_OBJECT_TYPE(g_value_get_object(object));
    }
    live << QString::fromUtf8(g_type_name(type));
  }
  gst_structure_free(info);
  return live;
}

}  // namespace

class CameraLeaksTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void noCameraObjectOutlivesItsRelease_data();
  void noCameraObjectOutlivesItsRelease();

 private:
  TestEnvironment env_;
  GstTracer* tracer_ = nullptr;
};

void CameraLeaksTest::initTestCase() {
  // Only the camera's kinds of object are followed: the tracer's list of mini objects cannot
  // be read back safely.
  qputenv("GST_TRACERS", R"(leaks(filters="GstElement,GstPad,GstBus"))");
  QCOMPARE(StartGStreamer(), QString());
  tracer_ = LeaksTracer();
  QVERIFY(tracer_);
  // Width 240 and height 320 are the limits the camera's mode choice reads from the settings.
  settings::SaveSetting(settings::Key::Width, "240");
  settings::SaveSetting(settings::Key::Height, "320");
}

void CameraLeaksTest::noCameraObjectOutlivesItsRelease_data() {
  QTest::addColumn<QString>("camera");
  QTest::addColumn<bool>("networkCamera");
  QTest::newRow("test picture") << "test" << false;
  // The empty camera string is replaced by the server's URL in the test body.
  QTest::newRow("network camera, a picture each connection") << "" << true;
}

void CameraLeaksTest::noCameraObjectOutlivesItsRelease() {
  QFETCH(QString, camera);
  QFETCH(bool, networkCamera);
  MjpegServer::Options options;
  // With one frame per connection, every grab from the network camera gives no picture, as the
  // null-frame comparison below expects.
  options.framesPerConnection = 1;
  MjpegServer server(options);
  if (networkCamera) {
    camera = server.url();
    // QTest::ignoreMessage also makes the row fail unless such a warning appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("gave no picture"));
  }
  {
    GstCamera opened(camera);
    // Several rounds of warm-up, grab and release let a per-opening leak pile up.
    for (int shot = 0; shot < 5; ++shot) {
      opened.warmUp();
      const Grab grab = opened.grab(Clock::now(), 20s);
      opened.release();
      QCOMPARE(grab.frame.isNull(), networkCamera);
    }
  }
  // An empty list means every element, pad and bus made during the rounds has been freed.
  QCOMPARE(LivePipelineObjects(tracer_), QStringList());
}

QTEST_GUILESS_MAIN(CameraLeaksTest)
#include "test_camera_leaks.moc"
