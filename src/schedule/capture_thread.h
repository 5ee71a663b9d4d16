#pragma once

#include <QObject>

#include <atomic>
#include <memory>
#include <optional>

#include "capture/camera.h"
#include "capture/held_camera.h"
#include "core/hand_over.h"
#include "core/wall_clock.h"
#include "output/disk_keeper.h"
#include "output/save_all.h"

// How a shot ended; `when` is set on every path (the time of the failure when it failed).
struct ShotResult : ShotOutcome {
  std::optional<LowSpace> lowSpace;  // set when the free-space guard held the shot back
};

// The camera and the shots on a thread of their own, so that the window never waits for
// a frame, a file or a box. Jobs run one after another in the order they were given.
class CaptureThread : public QObject {
  Q_OBJECT

 public:
  // Takes the camera; from now on only this thread uses it. At start, the temporary files
  // that a killed run left in the stored save folder are removed, and the shots older than
  // the stored "KeepDays" are deleted.
  explicit CaptureThread(std::unique_ptr<Camera> camera, QObject* parent = nullptr);
  // The same with the free-space probe, and the clock that shots and retention read.
  CaptureThread(std::unique_ptr<Camera> camera, std::unique_ptr<FreeSpaceProbe> probe,
                WallClock clock, QObject* parent = nullptr);
  // Ends a grab that is waiting, lets the camera go and waits for the thread.
  ~CaptureThread() override;

  // Ends capture for good: no job begins from now on, a grab that is waiting ends, and the
  // job in hand runs to its end. Its shotFinished() comes before this returns, so that a
  // shot written while the program ends is still published.
  void finish();

  // A pre-shot grab: the camera starts streaming, or keeps streaming.
  void warmUp();
  // One shot with the stored options, of the first frame captured from `due` on, after
  // retention (when an hour has passed) and the free-space guard; shotFinished() tells when
  // it is over.
  void shoot(Camera::Clock::time_point due);
  // Lets the camera go once the job in hand is done.
  void release();

  // The preview: from startPreview() until stopPreview() the camera stays open, previewed()
  // brings its pictures (or why there is none) about twelve times a second, and a shot takes
  // its frame from the same stream. stopPreview() lets the camera go.
  void startPreview();
  void stopPreview();

 signals:
  // On the owner's thread.
  void shotFinished(const ShotResult& result);
  void previewed(const Grab& grab);

 private:
  // No job begins, a waiting grab ends, the thread ends and the camera is let go.
  void end();
  // One picture of the preview run `run`, then the next one, until the run ends.
  void previewStep(int run);

  std::unique_ptr<Camera> camera_;
  HeldCamera shared_;  // what the jobs use: open for good while the preview runs
  WallClock clock_;
  DiskKeeper keeper_;  // used by the jobs only
  int previewRun_ = 0;  // used by the jobs only; a new run or a stop ends the one before
  std::atomic<bool> previewOnItsWay_{false};  // a picture the owner has not taken yet
  SerialWorker worker_;  // last: it starts once the rest is ready
};
