/*
 * Tests the camera mode helpers. ChooseMode picks one of a camera's modes for the size limits.
 * ModesFromCaps reads modes out of GStreamer caps. CapsForMode turns a choice, or the lack of one,
 * back into caps. initTestCase starts GStreamer before any caps are parsed or printed. The
 * toString overload makes QCOMPARE print modes readably when a comparison fails.
 */
#include <QtTest>

#include <gst/gst.h>

#include "capture/camera_mode.h"
#include "capture/gstreamer_start.h"
#include "capture/mode_caps.h"

using Format = CameraMode::Format;
using Modes = QList<CameraMode>;
using OptionalSize = std::optional<QSize>;
using OptionalMode = std::optional<CameraMode>;

// These declarations let the three types serve as data columns read with QFETCH.
Q_DECLARE_METATYPE(CameraMode)
Q_DECLARE_METATYPE(OptionalSize)
Q_DECLARE_METATYPE(OptionalMode)

char* toString(const CameraMode& mode) {
  // For example, {Raw, 640, 480, 30} prints as "raw 640x480 @30". QTest::toString hands back a new
  // string that QtTest frees.
  return QTest::toString(QStringLiteral("%1 %2x%3 @%4")
                             .arg(mode.format == Format::Raw ? "raw" : "jpeg")
                             .arg(mode.width)
                             .arg(mode.height)
                             .arg(mode.maxFps));
}

namespace {

// A typical USB webcam: raw YUYV slows down with size, motion JPEG keeps 30 frames a second.
const Modes kWebcam{
    {Format::Raw, 160, 120, 30},     {Format::Raw, 320, 240, 30},   {Format::Raw, 640, 480, 30},
    {Format::Raw, 1280, 720, 10},    {Format::Raw, 1920, 1080, 5},  {Format::Jpeg, 640, 480, 30},
    {Format::Jpeg, 1280, 720, 30},   {Format::Jpeg, 1920, 1080, 30},
};

}  // namespace

class CameraModeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void choosesTheSmallestModeThatCoversTheShot_data();
  void choosesTheSmallestModeThatCoversTheShot();
  void noModesNoChoice();
  void readsModesFromCaps_data();
  void readsModesFromCaps();
  void theChoiceBecomesCaps_data();
  void theChoiceBecomesCaps();
};

void CameraModeTest::initTestCase() { QCOMPARE(StartGStreamer(), QString()); }

void CameraModeTest::choosesTheSmallestModeThatCoversTheShot_data() {
  QTest::addColumn<Modes>("modes");
  QTest::addColumn<OptionalSize>("limits");
  QTest::addColumn<CameraMode>("expected");
  // Limits are width x height, as the settings "Width" and "Height" give them.
  QTest::newRow("default 240x320: 1080p fits to 240x135")
      << kWebcam << OptionalSize(QSize(240, 320)) << CameraMode{Format::Raw, 320, 240, 30};
  QTest::newRow("640x480 fits to 640x360") << kWebcam << OptionalSize(QSize(640, 480))
                                           << CameraMode{Format::Raw, 640, 480, 30};
  // The fitted size needed is 800x450. Raw 1280x720 at 10 fps wins over JPEG at 30, so 10 fps
  // counts as fast enough for raw.
  QTest::newRow("800x600: raw at 10 fps is brisk enough")
      << kWebcam << OptionalSize(QSize(800, 600)) << CameraMode{Format::Raw, 1280, 720, 10};
  QTest::newRow("1280x720 exactly") << kWebcam << OptionalSize(QSize(1280, 720))
                                    << CameraMode{Format::Raw, 1280, 720, 10};
  // At 5 fps, raw loses to JPEG of the same size.
  QTest::newRow("full HD: raw at 5 fps is too slow, JPEG")
      << kWebcam << OptionalSize(QSize(1920, 1080)) << CameraMode{Format::Jpeg, 1920, 1080, 30};
  // When no mode reaches the limits, the largest mode is chosen.
  QTest::newRow("limits beyond the camera") << kWebcam << OptionalSize(QSize(20000, 20000))
                                            << CameraMode{Format::Jpeg, 1920, 1080, 30};
  // An empty optional stands for limits that could not be read, and it gives the largest mode.
  QTest::newRow("a dimension that does not convert: the largest")
      << kWebcam << OptionalSize() << CameraMode{Format::Jpeg, 1920, 1080, 30};
  QTest::newRow("tiny limits: the smallest") << kWebcam << OptionalSize(QSize(1, 1))
                                             << CameraMode{Format::Raw, 160, 120, 30};
  // With no JPEG to fall back on, the slow raw mode is still chosen.
  QTest::newRow("raw only, slow: still raw")
      << Modes{{Format::Raw, 640, 480, 30}, {Format::Raw, 1920, 1080, 5}}
      << OptionalSize(QSize(1920, 1080)) << CameraMode{Format::Raw, 1920, 1080, 5};
  QTest::newRow("JPEG only") << Modes{{Format::Jpeg, 1280, 720, 30}, {Format::Jpeg, 640, 480, 30}}
                             << OptionalSize(QSize(240, 320))
                             << CameraMode{Format::Jpeg, 640, 480, 30};
  // At one size, the faster raw mode is taken, and raw at 15 fps beats JPEG at 30.
  QTest::newRow("the faster of two raw formats at one size")
      << Modes{{Format::Raw, 1280, 720, 5},
               {Format::Raw, 1280, 720, 15},
               {Format::Jpeg, 1280, 720, 30}}
      << OptionalSize(QSize(1280, 720)) << CameraMode{Format::Raw, 1280, 720, 15};
  // The largest mode fits to 1000x750. 1280x360 is wide enough but shorter than 750, so it does
  // not cover.
  QTest::newRow("a wide mode that is too short does not cover")
      << Modes{{Format::Raw, 640, 480, 30},
               {Format::Raw, 1280, 360, 30},
               {Format::Raw, 1280, 960, 30}}
      << OptionalSize(QSize(1000, 1000)) << CameraMode{Format::Raw, 1280, 960, 30};
  // 640x480 already fits inside 1920x1080 and is not enlarged, so 640x480 is the size needed.
  QTest::newRow("a small camera is not enlarged")
      << Modes{{Format::Raw, 320, 240, 30}, {Format::Raw, 640, 480, 30}}
      << OptionalSize(QSize(1920, 1080)) << CameraMode{Format::Raw, 640, 480, 30};
}

void CameraModeTest::choosesTheSmallestModeThatCoversTheShot() {
  QFETCH(Modes, modes);
  QFETCH(OptionalSize, limits);
  QFETCH(CameraMode, expected);
  const OptionalMode chosen = ChooseMode(modes, limits);
  // The optional must hold a value before it is dereferenced.
  QVERIFY(chosen);
  QCOMPARE(*chosen, expected);
}

// An empty mode list gives no choice, whatever the limits.
void CameraModeTest::noModesNoChoice() { QVERIFY(!ChooseMode({}, QSize(240, 320))); }

void CameraModeTest::readsModesFromCaps_data() {
  QTest::addColumn<QString>("caps");
  QTest::addColumn<Modes>("expected");
  QTest::newRow("fixed modes")
      << "video/x-raw, format=YUY2, width=640, height=480, framerate=30/1; "
         "image/jpeg, width=1920, height=1080, framerate=30/1"
      << Modes{{Format::Raw, 640, 480, 30}, {Format::Jpeg, 1920, 1080, 30}};
  // From a list of rates, the fastest is kept: 10.
  QTest::newRow("lists of frame rates: the fastest")
      << "video/x-raw, format=YUY2, width=1280, height=720, framerate={ 10/1, 5/1 }"
      << Modes{{Format::Raw, 1280, 720, 10}};
  // For ranges, the upper ends are kept. The rate stays the exact fraction 30000/1001, about
  // 29.97, and is not rounded.
  QTest::newRow("ranges: the largest")
      << "video/x-raw, format=NV12, width=[ 16, 1920 ], height=[ 16, 1080 ], "
         "framerate=[ 1/1, 30000/1001 ]"
      << Modes{{Format::Raw, 1920, 1080, 30000.0 / 1001}};
  // Only raw and JPEG caps yield modes, so the h264 structure is dropped.
  QTest::newRow("other formats left out")
      << "video/x-h264, width=1920, height=1080, framerate=30/1; "
         "video/x-raw, format=YUY2, width=320, height=240, framerate=30/1"
      << Modes{{Format::Raw, 320, 240, 30}};
  // Caps without width and height yield no mode, and so do "ANY" caps.
  QTest::newRow("no size, no mode") << "video/x-raw, format=YUY2" << Modes{};
  QTest::newRow("any") << "ANY" << Modes{};
}

void CameraModeTest::readsModesFromCaps() {
  QFETCH(QString, caps);
  QFETCH(Modes, expected);
  // gst_caps_from_string returns null on a syntax error. The caps are unreffed before QCOMPARE
  // because a failing QCOMPARE returns from the function.
  GstCaps* parsed = gst_caps_from_string(caps.toUtf8().constData());
  QVERIFY(parsed);
  const Modes modes = ModesFromCaps(parsed);
  gst_caps_unref(parsed);
  QCOMPARE(modes, expected);
}

void CameraModeTest::theChoiceBecomesCaps_data() {
  QTest::addColumn<OptionalMode>("mode");
  QTest::addColumn<QString>("expected");
  // Only format and size reach the caps; the frame rate does not.
  QTest::newRow("raw") << OptionalMode(CameraMode{Format::Raw, 640, 480, 30})
                       << "video/x-raw, width=(int)640, height=(int)480";
  QTest::newRow("jpeg") << OptionalMode(CameraMode{Format::Jpeg, 1920, 1080, 30})
                        << "image/jpeg, width=(int)1920, height=(int)1080";
  // With no mode known, the caps allow either raw or JPEG.
  QTest::newRow("no mode known") << OptionalMode() << "video/x-raw; image/jpeg";
}

void CameraModeTest::theChoiceBecomesCaps() {
  QFETCH(OptionalMode, mode);
  QFETCH(QString, expected);
  const GstRef<GstCaps> caps = CapsForMode(mode);
  // The expected texts carry the "(int)" types that GStreamer prints. The string is allocated and
  // freed with g_free.
  gchar* text = gst_caps_to_string(caps.get());
  const QString actual = QString::fromUtf8(text);
  g_free(text);
  QCOMPARE(actual, expected);
}

QTEST_GUILESS_MAIN(CameraModeTest)
#include "test_camera_mode.moc"
