#include "output/save_all.h"

#include "core/error_report.h"
#include "core/routines.h"
#include "core/user_messages.h"
#include "capture/web_cam.h"
#include "capture/fitting.h"
#include "output/shot_encoding.h"
#include "output/shot_name.h"

namespace {

void ShowGrabFailure() {
  userMessages().message(QStringLiteral("Error taking screenshot."), UserMessages::Icon::Warning);
}

}  // namespace

QString SaveAll(const ShotOptions& options, const ShotClock& clock, const QLocale& locale) {
  QString outfile;
  ErrorTrap trap(QStringLiteral("in Brindlemoor11/7/2013.SaveSS.SaveAll "),
                 [&outfile] { return OutfileLine(outfile); });

  bool folderExists = true;
  trap.run(100, [&] { folderExists = IsDirectory(options.folder); });
  if (!folderExists) {
    userMessages().message(QStringLiteral("Folder does not exist"), UserMessages::Icon::None);
    return {};
  }

  int grabbed = 1;
  trap.run(104, [&] { grabbed = CopyWebCamFrame(); });
  if (grabbed != 0) {
    ShowGrabFailure();
    return {};
  }

  QImage frame;
  trap.run(106, [&] { frame = TakeFrameBuffer(); });
  // A grab that left no picture writes no file, in either format.
  if (frame.isNull()) {
    ShowGrabFailure();
    return {};
  }

  // The time stamp is read once, now that the frame is in hand, while the path is built.
  const auto fitted = [&](const QString& format) {
    return RefitImage(frame, outfile, format, options.maxWidth, options.maxHeight);
  };
  bool written = false;
  if (options.jpeg) {
    trap.run(110, [&] {
      outfile =
          FreeShotPath(options.folder, ShotBaseName(clock(), locale), QStringLiteral(".JPG"));
    });
    trap.run(112, [&] {
      SaveJpegFile(fitted(QStringLiteral("JPG")), outfile, options.quality);
      written = true;
    });
  } else {
    trap.run(114, [&] {
      outfile =
          FreeShotPath(options.folder, ShotBaseName(clock(), locale), QStringLiteral(".BMP"));
    });
    trap.run(116, [&] {
      SavePicture(fitted(QStringLiteral("BMP")), outfile);
      written = true;
    });
  }

  trap.run(118, [&] { KillFile(JoinFolder(options.folder, QStringLiteral("temp.bmp"))); });
  trap.run(120, [&] { KillFile(JoinFolder(options.folder, QStringLiteral("temp.jpg"))); });
  return written ? outfile : QString();
}
