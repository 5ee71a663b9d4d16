#include "output/save_all.h"

#include <QFileInfo>

#include <utility>

#include "capture/fitting.h"
#include "core/error_report.h"
#include "core/routines.h"
#include "core/settings.h"
#include "core/user_messages.h"
#include "output/shot_encoding.h"
#include "output/shot_name.h"
#include "output/time_stamp.h"

namespace {

// Lets the camera go when the shot ends, whichever way it ends: the pre-shot grabs opened
// it. now() lets it go at once.
class CameraRelease {
 public:
  explicit CameraRelease(Camera& camera) : camera_(&camera) {}
  ~CameraRelease() { now(); }
  CameraRelease(const CameraRelease&) = delete;
  CameraRelease& operator=(const CameraRelease&) = delete;

  void now() {
    if (camera_) std::exchange(camera_, nullptr)->release();
  }

 private:
  Camera* camera_;
};

QString ShotPath(const ShotOptions& options, const QDateTime& when, const QLocale& locale,
                 const QString& extension) {
  if (!options.outputFile.isEmpty()) return options.outputFile;
  const QString baseName = options.sortableNames ? SortableShotBaseName(when) : ShotBaseName(when, locale);
  return FreeShotPath(options.folder, baseName, extension);
}

}  // namespace

ShotOptions ShotOptionsFromSettings() {
  using settings::Key;
  return {settings::GetSetting(Key::Path),
          settings::GetBoolSetting(Key::OptJPG),
          settings::GetIntSetting(Key::Slider1),
          settings::GetSetting(Key::Width),
          settings::GetSetting(Key::Height),
          {},
          settings::GetSetting(Key::TimeStamp) == QLatin1String("On"),
          settings::GetSetting(Key::NameStyle) == QLatin1String("Sortable")};
}

ShotOutcome SaveAll(Camera& camera, const ShotOptions& options, Camera::Clock::time_point due,
                    const WallClock& clock, const QLocale& locale) {
  QString outfile;
  ErrorTrap trap(QStringLiteral("in Brindlemoor11/7/2013.SaveSS.SaveAll "),
                 [&outfile] { return OutfileLine(outfile); });

  CameraRelease released(camera);
  bool folderExists = true;
  trap.run(100, [&] { folderExists = IsDirectory(options.folder); });
  if (!folderExists) {
    const QString failure = QStringLiteral("Folder does not exist");
    userMessages().message(failure, UserMessages::Icon::None, options.folder);
    return {{}, failure, options.folder, {}};
  }
  // What a run killed while writing left behind goes before a new shot is written.
  trap.run(102, [&] { RemoveStaleTemporaryFiles(options.folder); });

  Grab grab;
  trap.run(104, [&] { grab = camera.grab(due, kShotFrameWait); });
  // The camera is let go as soon as the frame is in hand, before anything can be shown.
  released.now();
  if (grab.frame.isNull()) {
    const QString failure = QStringLiteral("Error taking screenshot.");
    userMessages().message(failure, UserMessages::Icon::Warning, grab.error);
    return {{}, failure, grab.error, {}};
  }

  const QImage& frame = grab.frame;
  QDateTime taken;
  // The stamp goes on the fitted picture, so that its size follows what is saved.
  const auto fitted = [&](const QString& format) {
    const QImage picture = RefitImage(frame, outfile, format, options.maxWidth, options.maxHeight);
    return options.timeStamp ? StampDateTime(picture, taken, locale) : picture;
  };
  // A file the user named is theirs to replace; a shot never replaces another.
  const Existing existing = options.outputFile.isEmpty() ? Existing::Keep : Existing::Replace;
  bool written = false;
  if (options.jpeg) {
    trap.run(110, [&] {
      taken = clock();
      outfile = ShotPath(options, taken, locale, QStringLiteral(".JPG"));
    });
    trap.run(112, [&] {
      SaveJpegFile(fitted(QStringLiteral("JPG")), outfile, options.quality, existing);
      written = true;
    });
  } else {
    trap.run(114, [&] {
      taken = clock();
      outfile = ShotPath(options, taken, locale, QStringLiteral(".BMP"));
    });
    trap.run(116, [&] {
      SavePicture(fitted(QStringLiteral("BMP")), outfile, existing);
      written = true;
    });
  }

  trap.run(118, [&] { KillFile(JoinFolder(options.folder, QStringLiteral("temp.bmp"))); });
  trap.run(120, [&] { KillFile(JoinFolder(options.folder, QStringLiteral("temp.jpg"))); });
  if (written) return {outfile, {}, {}, taken};
  return {{}, trap.failure(), trap.details(), {}};
}
