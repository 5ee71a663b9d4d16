#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "support/test_env.h"

// A private X server (Xvfb) with, on request, a window manager (openbox) and a tray host
// (trayer), private HOME / XDG folders, a recording stub for the URL handler, and the real
// program binary ($TARNWICK_BINARY).
class DesktopSession {
 public:
  static constexpr int kStatusBarHeight = 22;

  struct Options {
    bool windowManager = false;
    bool trayHost = false;
  };

  explicit DesktopSession(Options options);
  DesktopSession() : DesktopSession(Options{}) {}
  ~DesktopSession();

  // False (with the reason in error()) when the X server or a helper did not come up.
  bool ready() const { return error_.isEmpty(); }
  QString error() const { return error_; }

  TestEnvironment& env() { return env_; }
  QProcessEnvironment processEnvironment() const;

  // The addresses given to the desktop's URL handler (a stub here), one a line.
  QStringList openedUrls() const;

  // Writes settings before the program starts, as a person editing the file would.
  void writeSettings(const QList<QPair<QString, QString>>& values);

  // Starts the program; it keeps running until stop() or the end of the session.
  QProcess* startProgram();
  // The same with another copy of the program (e.g. one beside optional files), or with
  // arguments.
  QProcess* startProgram(const QString& binary, const QStringList& arguments = {});

  // Starts an X client that keeps running until the end of the session.
  QProcess* startClient(const QString& program, const QStringList& arguments);

  // Runs an X client to its end and returns its standard output (trimmed).
  QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr);

  // Closes the window as a person would, with Alt+F4 through the window manager, until
  // `program` has ended (a key can reach the desktop before the window has the focus).
  // Returns whether it ended.
  bool closeWithKeys(const QString& window, QProcess* program);

  // What the window shows, as a picture (null when it cannot be read).
  QImage windowPicture(const QString& window);
  // The main window's design area (536x529) sits below its menu bar, above its status bar
  // (kStatusBarHeight): where it begins.
  int designTop(const QString& window);
  // Clicks at a point of the main window's design area.
  void clickInDesign(const QString& window, QPoint point);

  // Ends the tray host, as a panel that crashes; returns whether it ended.
  bool killTrayHost();

  // Ids of the visible windows whose title is exactly `title`.
  QStringList visibleWindows(const QString& title);
  // Ids of the visible boxes and dialogs titled `title`: the main window is not one.
  QStringList boxes(const QString& title);
  // The names of the threads of process `pid` that GStreamer streams in.
  static QStringList streamingThreads(qint64 pid);

  // Polls `condition` (processing events) until it holds or `seconds` have passed.
  static bool waitFor(const std::function<bool()>& condition, int seconds = 20);

 private:
  QProcess* startHelper(const QString& program, const QStringList& arguments,
                        const QProcessEnvironment& environment);
  QString openedUrlsFile() const;

  TestEnvironment env_;
  QString display_;
  QString error_;
  QProcess* trayHost_ = nullptr;
  std::vector<std::unique_ptr<QProcess>> processes_;
};
