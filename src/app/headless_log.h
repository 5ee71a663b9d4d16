#pragma once

#include <QMap>
#include <QSet>
#include <QString>

#include <functional>

#include "core/user_messages.h"

// The messages of a run without a window, one line each on standard error, told once per
// outage: a failure that comes back at every shot (a camera that is off, a folder that is
// gone) is said when it begins and once more when shots are saved again, with the number of
// shots it cost.
class HeadlessLog : public UserMessages {
 public:
  using Print = std::function<void(const QString& line)>;

  // Each line goes to `print`; by default to standard error.
  explicit HeadlessLog(Print print = {});

  void errorBox(const QString& text, const QString& extraLines, const QString& details) override;
  void message(const QString& text, Icon icon, const QString& details) override;

  // A line of its own, told as it comes (publishing tells each failure once itself).
  void note(const QString& line);

  // The end of a shot: `saved` when it wrote its file. A failure that this shot did not
  // report again is over.
  void shotEnded(bool saved);

 private:
  void report(const QString& kind, const QString& line);

  Print print_;
  QMap<QString, int> outages_;  // each failure told, and the shots lost since it began
  QSet<QString> thisShot_;      // the failures of the shot under way
};
