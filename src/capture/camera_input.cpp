#include "capture/camera_input.h"

#include <QDateTime>
#include <QFile>
#include <QUrl>

#include "capture/camera_devices.h"

namespace {

// Colour bars that scroll sideways: sharp edges and flat colours show what the JPEG quality
// does. The bars start from the same place in every stream, so their speed follows the wall
// clock (a tenth of a second at a time): a shot from a freshly started stream differs from
// the one before it.
QString TestPicture() {
  const qint64 speed = 1 + QDateTime::currentMSecsSinceEpoch() / 100 % 59;
  return QStringLiteral("videotestsrc is-live=true pattern=smpte horizontal-speed=%1 ! "
                        "capsfilter caps=video/x-raw,format=YUY2,width=640,height=480,"
                        "framerate=30/1")
      .arg(speed);
}

GstElement* MakeElement(const char* factory, QString* error) {
  GstElement* element = gst_element_factory_make(factory, nullptr);
  if (!element) *error = QStringLiteral("the GStreamer element %1 is missing").arg(factory);
  return element;
}

CameraInput DeviceInput(const QString& name, QString* error) {
  CameraInput input;
  const GstRef<GstDevice> device = FindCamera(name, error);
  if (!device) return input;
  input.element = AdoptFloating(gst_device_create_element(device.get(), nullptr));
  input.modes.reset(gst_device_get_caps(device.get()));
  if (!input.element) *error = QStringLiteral("the camera \"%1\" cannot be opened").arg(name);
  return input;
}

CameraInput PathInput(const QString& path, QString* error) {
  CameraInput input;
  input.element = AdoptFloating(MakeElement("v4l2src", error));
  if (input.element) {
    g_object_set(input.element.get(), "device", QFile::encodeName(path).constData(), nullptr);
    input.probeModes = true;
  }
  return input;
}

void SetSingleStream(GstBin*, GstBin*, GstElement* element, gpointer) {
  GstElementFactory* factory = gst_element_get_factory(element);
  if (factory && g_str_equal(GST_OBJECT_NAME(factory), "multipartdemux")) {
    g_object_set(element, "single-stream", TRUE, nullptr);
  }
}

CameraInput AddressInput(const QString& address, QString* error) {
  CameraInput input;
  input.element = AdoptFloating(MakeElement("uridecodebin", error));
  if (!input.element) return input;
  // Decoding stops at JPEG, so a motion-JPEG stream decodes only the frame taken; sound and
  // other streams are left out.
  const GstRef<GstCaps> wanted(gst_caps_from_string("video/x-raw; image/jpeg"));
  g_object_set(input.element.get(), "uri", address.toUtf8().constData(), "caps", wanted.get(),
               "expose-all-streams", FALSE, nullptr);
  // A motion-JPEG camera sends one picture stream; knowing that, the decoder hands the
  // pictures on from the first one instead of waiting for more streams.
  g_signal_connect(input.element.get(), "deep-element-added", G_CALLBACK(SetSingleStream), nullptr);
  input.realTime = address.startsWith(QLatin1String("file://"), Qt::CaseInsensitive);
  return input;
}

}  // namespace

QString CameraDescription(const QString& camera) {
  if (camera.isEmpty()) return QStringLiteral("the first camera found");
  if (camera == QLatin1String("test")) return QStringLiteral("the test picture");
  // An address may hold a user name and a password: they stay out of logs and boxes.
  if (IsCameraAddress(camera)) return QUrl(camera).adjusted(QUrl::RemoveUserInfo).toString();
  if (camera.startsWith(QLatin1String("/dev/"))) return camera;
  return QStringLiteral("the camera \"%1\"").arg(camera);
}

bool IsCameraAddress(const QString& camera) {
  for (const char* scheme : {"rtsp://", "http://", "https://", "file://"}) {
    if (camera.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) return true;
  }
  return false;
}

CameraInput MakeCameraInput(const QString& camera, QString* error) {
  if (camera == QLatin1String("test")) {
    return InputFromLaunch(TestPicture(), error);
  }
  if (camera.startsWith(QLatin1String("/dev/"))) return PathInput(camera, error);
  if (IsCameraAddress(camera)) return AddressInput(camera, error);
  return DeviceInput(camera, error);
}

CameraInput InputFromLaunch(const QString& description, QString* error) {
  CameraInput input;
  GError* failure = nullptr;
  GstRef<GstElement> source = AdoptFloating(
      gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &failure));
  if (failure) {
    *error = QString::fromUtf8(failure->message);
    g_clear_error(&failure);
    return input;
  }
  input.element = std::move(source);
  return input;
}
