/*
 * Tests how a camera gets the value stored for it. StableCameraValue is checked against a
 * temporary tree of device nodes and by-id links. ListCameras is checked against fake devices
 * registered with SetFakeDevices. One row-driven test covers which device paths resolve to a by-id
 * link and which fall back to the camera's name. Another proves a listed value opens the matching
 * camera by grabbing a solid-colour frame through GstCamera. init clears the fake devices, so each
 * test starts from none.
 */
#include <QtTest>

#include "capture/camera_devices.h"
#include "capture/gst_camera.h"
#include "support/fake_devices.h"
#include "support/test_env.h"

using namespace std::chrono_literals;

namespace {

// The two links name nodes of one camera and differ only in their index suffix, so a result can be
// told apart by the node it points at.
constexpr const char* kLink0 = "usb-Acme_Desk_Cam_1234-video-index0";
constexpr const char* kLink1 = "usb-Acme_Desk_Cam_1234-video-index1";

// Device nodes and the by-id folder of links to them, as udev lays them out.
class DeviceFolder {
 public:
  // Each node is created as an empty file by opening it for writing. The links are relative
  // ("../dev/..."), so they resolve inside the temporary directory wherever it is placed.
  DeviceFolder() {
    QDir root(dir_.path());
    root.mkpath("dev");
    root.mkpath("by-id");
    root.mkpath("by-path");
    for (const char* node : {"video0", "video1", "video2"}) {
      QFile file(root.filePath(QStringLiteral("dev/") + node));
      file.open(QIODevice::WriteOnly);
    }
    QFile::link("../dev/video0", ids() + "/" + kLink0);
    QFile::link("../dev/video1", ids() + "/" + kLink1);
    // video9 is never created, so this link dangles; the "a device that is gone" row relies on it.
    QFile::link("../dev/video9", ids() + "/usb-Gone_Cam-video-index0");
    // This by-path link points at video0, as kLink0 does, so a device reached through it should
    // still map to kLink0.
    QFile::link("../dev/video0", path("by-path/pci-0000:00:14.0-usb-0:1:1.0-video-index0"));
  }

  QString ids() const { return path("by-id"); }
  QString path(const QString& relative) const { return dir_.filePath(relative); }

 private:
  // Every DeviceFolder builds its own fresh temporary tree, and QTemporaryDir removes that tree
  // again when the folder is destroyed.
  QTemporaryDir dir_;
};

}  // namespace

class CameraDevicesTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void theStableValueIsTheLinkToTheDevice_data();
  void theStableValueIsTheLinkToTheDevice();
  void listsTheCamerasTheMonitorSees();
  void aListedNameFindsItsCamera();

 private:
  TestEnvironment env_;
};

void CameraDevicesTest::init() { SetFakeDevices({}); }

void CameraDevicesTest::theStableValueIsTheLinkToTheDevice_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<bool>("idFolderThere");
  QTest::addColumn<QString>("expected");  // a path under by-id, or "name"
  QTest::newRow("linked device") << "dev/video0" << true << QString("by-id/") + kLink0;
  QTest::newRow("its second node") << "dev/video1" << true << QString("by-id/") + kLink1;
  QTest::newRow("reached through another link")
      << "by-path/pci-0000:00:14.0-usb-0:1:1.0-video-index0" << true
      << QString("by-id/") + kLink0;
  QTest::newRow("no link to it") << "dev/video2" << true << "name";
  QTest::newRow("no id folder") << "dev/video0" << false << "name";
  QTest::newRow("no device path") << "" << true << "name";
  // video9 is reached only through a dangling link, and such a link does not count, so the
  // camera's name is returned.
  QTest::newRow("a device that is gone") << "dev/video9" << true << "name";
}

void CameraDevicesTest::theStableValueIsTheLinkToTheDevice() {
  QFETCH(QString, device);
  QFETCH(bool, idFolderThere);
  QFETCH(QString, expected);
  DeviceFolder folder;
  // A missing id folder is modelled by a path that is never created inside the temporary tree.
  const QString ids = idFolderThere ? folder.ids() : folder.path("no-such-folder");
  const QString value =
      StableCameraValue("Acme Desk Cam", device.isEmpty() ? QString() : folder.path(device), ids);
  // Expected paths are built from the same folder, so absolute paths are compared: "by-id/" +
  // kLink0 becomes <tmp>/by-id/<kLink0>.
  QCOMPARE(value, expected == "name" ? QString("Acme Desk Cam") : folder.path(expected));
}

void CameraDevicesTest::listsTheCamerasTheMonitorSees() {
  DeviceFolder folder;
  const QString raw = "video/x-raw,width=320,height=240,framerate=30/1";
  // Only the first device's path has a by-id link. The second has no link and the third has no
  // path, so both fall back to their names.
  SetFakeDevices({{"Acme Desk Cam", raw, "videotestsrc is-live=true", folder.path("dev/video0")},
                  {"Window Cam", raw, "videotestsrc is-live=true", folder.path("dev/video2")},
                  {"Network Cam", raw, "videotestsrc is-live=true", ""}});
  const QList<CameraEntry> expected{{"Acme Desk Cam", folder.ids() + "/" + kLink0},
                                    {"Window Cam", "Window Cam"},
                                    {"Network Cam", "Network Cam"}};
  // The expected list follows the order in which the fake devices were registered.
  QCOMPARE(ListCameras(folder.ids()), expected);
  SetFakeDevices({});
  // With no fake devices, the result is an empty list.
  QCOMPARE(ListCameras(folder.ids()), QList<CameraEntry>());
}

void CameraDevicesTest::aListedNameFindsItsCamera() {
  const QString raw = "video/x-raw,width=320,height=240,framerate=30/1";
  // The pattern string ends in "foreground-color=", so each camera below gets its own colour by
  // appending a value. The second camera is checked as blue.
  const QString solid = "videotestsrc is-live=true pattern=solid-color foreground-color=";
  SetFakeDevices({{"Desk Cam", raw, solid + "0xffff0000", ""},
                  {"Window Cam", raw, solid + "0xff0000ff", ""}});
  // The id folder does not exist, so each value is the camera's name and cameras[1].value is
  // "Window Cam".
  const QList<CameraEntry> cameras = ListCameras(QDir::tempPath() + "/no-such-folder");
  QCOMPARE(cameras.size(), 2);
  GstCamera camera(cameras[1].value);
  // The pixel read is the centre of the 320x240 frame that the caps ask for.
  const Grab grab = camera.grab(Camera::Clock::now(), 20s);
  QCOMPARE(grab.error, QString());
  QCOMPARE(grab.frame.pixelColor(160, 120), QColor(Qt::blue));
}

QTEST_GUILESS_MAIN(CameraDevicesTest)
#include "test_camera_devices.moc"
