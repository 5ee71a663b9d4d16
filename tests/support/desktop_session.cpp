/*
 * Runs a private X desktop for tests of the whole program. The constructor starts Xvfb and then,
 * as the Options ask, openbox and trayer; it stops at the first step that fails and leaves the
 * reason in error_. Every process it starts goes into processes_ in start order, and the
 * destructor ends them in reverse, so the X server goes last. processEnvironment() points each
 * child at that display and at env_'s folders, and run(), windowPicture() and the xdotool helpers
 * query or drive windows through it. waitFor() is the polling loop that start-up and tests share.
 */
#include "support/desktop_session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QSettings>
#include <QThread>

namespace {

// The limit, in seconds, for Xvfb to report its display and for each helper to come up.
constexpr int kStartSeconds = 60;

}  // namespace

DesktopSession::DesktopSession(Options options) {
  // Checked first, so a session that could never start the program fails before any X server is
  // started.
  if (qEnvironmentVariableIsEmpty("TARNWICK_BINARY")) {
    error_ = QStringLiteral("TARNWICK_BINARY does not name the program (run the test through ctest)");
    return;
  }
  // Xvfb picks a free display and writes its number to the descriptor we give it.
  auto xvfb = std::make_unique<QProcess>();
  // Standard output is kept apart from errors, because -displayfd 1 makes Xvfb write the display
  // number there on a line of its own.
  xvfb->setProcessChannelMode(QProcess::SeparateChannels);
  xvfb->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                       QStringLiteral("-screen"), QStringLiteral("0"),
                                       QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                       QStringLiteral("tcp")});
  if (!xvfb->waitForStarted()) {
    error_ = QStringLiteral("Xvfb did not start");
    return;
  }
  // canReadLine() holds only once a whole line, newline included, has arrived.
  const bool announced = waitFor([&] { return xvfb->canReadLine(); }, kStartSeconds);
  // Xvfb writes a bare number such as "1"; clients need the display name ":1".
  display_ = QStringLiteral(":") + QString::fromLatin1(xvfb->readLine()).trimmed();
  // Kept even when no number came, so the destructor still ends the server.
  processes_.push_back(std::move(xvfb));
  if (!announced) {
    error_ = QStringLiteral("Xvfb gave no display number");
    return;
  }
  if (options.windowManager) {
    // openbox publishes its client list once it manages windows (a window mapped before
    // that may never be managed), and what it supports once it takes requests. On a busy
    // machine it now and then gives up on a display that has just come up: start it again.
    const auto managing = [&] {
      // Both must show: the client list appears once openbox manages windows, and
      // _NET_ACTIVE_WINDOW among the supported atoms once it takes requests.
      const QString root = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST"),
                                                         QStringLiteral("_NET_SUPPORTED")});
      return root.contains(QLatin1String("window id")) && root.contains(QLatin1String("_NET_ACTIVE_WINDOW"));
    };
    bool up = false;
    // Up to three starts. A wait ends early if openbox exits; an openbox still running after its
    // wait ends the loop, and up records whether it manages by then, so a running but idle openbox
    // is not started again.
    for (int attempt = 0; attempt < 3; ++attempt) {
      // Each attempt adds a new process to processes_; one that has exited stays there and the
      // destructor skips it.
      QProcess* openbox = startHelper(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, processEnvironment());
      waitFor([&] { return openbox->state() == QProcess::NotRunning || managing(); }, kStartSeconds);
      if (openbox->state() == QProcess::Running) {
        up = managing();
        break;
      }
    }
    if (!up) {
      error_ = QStringLiteral("openbox did not come up");
      return;
    }
  }
  if (options.trayHost) {
    // trayer now and then fails to open a display that has just come up: give it a few tries.
    for (int attempt = 0; attempt < 3; ++attempt) {
      QProcess* trayer = startHelper(QStringLiteral("trayer"),
                                     {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                      QStringLiteral("right"), QStringLiteral("--widthtype"),
                                      QStringLiteral("request")},
                                     processEnvironment());
      // The tray is there once its window is.
      const bool up = waitFor([&] {
        return trayer->state() == QProcess::NotRunning ||
               !run(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("trayer")})
                    .isEmpty();
      }, kStartSeconds);
      // waitFor also returns true when trayer exits, so the process must still be running; only
      // then is it kept as trayHost_ for killTrayHost().
      if (up && trayer->state() == QProcess::Running) {
        trayHost_ = trayer;
        // Returning here leaves error_ empty, so ready() holds; after three failed tries the line
        // below sets the reason.
        return;
      }
    }
    error_ = QStringLiteral("trayer did not come up");
  }
}

DesktopSession::~DesktopSession() {
  // The program first, the X server last.
  for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
    QProcess* process = it->get();
    // A helper that already ended has nothing to stop.
    if (process->state() == QProcess::NotRunning) continue;
    // kill() follows only when the process has not ended within 5 seconds of terminate(); the
    // second wait lets it end before its QProcess is destroyed.
    process->terminate();
    if (!process->waitForFinished(5000)) {
      process->kill();
      process->waitForFinished(5000);
    }
  }
}

QProcessEnvironment DesktopSession::processEnvironment() const {
  // Starts from the test's own environment so PATH and the rest carry over, then drops the
  // variables that could send a Qt client to another platform or a Wayland display instead of this
  // X server.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.insert(QStringLiteral("DISPLAY"), display_);
  // HOME and the XDG folders point into env_, so whatever the program or a helper writes there
  // stays in the test's folders.
  environment.insert(QStringLiteral("HOME"), env_.home());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), env_.configHome());
  environment.insert(QStringLiteral("XDG_DATA_HOME"), env_.dataHome());
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), env_.runtimeDir());
  // The desktop's URL handler is a stub that only records: the program's random visit to
  // its home page never starts a browser.
  environment.insert(QStringLiteral("PATH"), QStringLiteral(TARNWICK_TEST_STUBS ":") +
                                                 environment.value(QStringLiteral("PATH")));
  // openedUrls() reads back this same file, one address a line.
  environment.insert(QStringLiteral("OPENED_URLS_FILE"), openedUrlsFile());
  return environment;
}

QString DesktopSession::openedUrlsFile() const { return env_.root() + QStringLiteral("/opened-urls"); }

QStringList DesktopSession::openedUrls() const {
  QFile file(openedUrlsFile());
  // No file means no address was opened yet: the list is empty.
  if (!file.open(QIODevice::ReadOnly)) return {};
  // SkipEmptyParts drops the empty piece after the final newline.
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void DesktopSession::writeSettings(const QList<QPair<QString, QString>>& values) {
  // Every key goes into one group of the INI file; sync() writes it to disk, so the program
  // started afterwards reads it.
  QSettings file(env_.settingsFile(), QSettings::IniFormat);
  file.beginGroup(QStringLiteral("Tarnwick"));
  for (const auto& [key, value] : values) file.setValue(key, value);
  file.endGroup();
  file.sync();
}

QProcess* DesktopSession::startProgram() { return startProgram(qEnvironmentVariable("TARNWICK_BINARY")); }

QProcess* DesktopSession::startProgram(const QString& binary, const QStringList& arguments) {
  // Shot names follow the locale: the program runs in a known one (Qt's own locale data,
  // so the C library need not have it).
  QProcessEnvironment environment = processEnvironment();
  // Each of these can take precedence over LANG, so they are removed and LANG alone sets the
  // locale.
  for (const char* name : {"LC_ALL", "LC_TIME", "LANGUAGE"}) environment.remove(QLatin1String(name));
  environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
  return startHelper(binary, arguments, environment);
}

QProcess* DesktopSession::startClient(const QString& program, const QStringList& arguments) {
  return startHelper(program, arguments, processEnvironment());
}

QProcess* DesktopSession::startHelper(const QString& program, const QStringList& arguments,
                                      const QProcessEnvironment& environment) {
  auto process = std::make_unique<QProcess>();
  process->setProcessEnvironment(environment);
  // The helper's error output goes to the test's own, while its standard output stays readable
  // through the returned QProcess.
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process->start(program, arguments);
  // Waits only for the start, not for the helper to be ready; a program that cannot start still
  // gets a QProcess in processes_, not running.
  process->waitForStarted();
  processes_.push_back(std::move(process));
  // The session owns the process; the pointer stays valid until the session ends.
  return processes_.back().get();
}

// Blocks for up to 30 seconds; exitCode, when asked for, is filled in whether or not the process
// finished in that time.
QString DesktopSession::run(const QString& program, const QStringList& arguments, int* exitCode) {
  QProcess process;
  process.setProcessEnvironment(processEnvironment());
  process.start(program, arguments);
  process.waitForFinished(30000);
  if (exitCode) *exitCode = process.exitCode();
  return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

bool DesktopSession::closeWithKeys(const QString& window, QProcess* program) {
  // Five rounds of activate, Alt+F4 and a 3-second wait each: about 15 seconds, plus xdotool's own
  // time, before it gives up.
  for (int attempt = 0; attempt < 5; ++attempt) {
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window,
                                    QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                                    QStringLiteral("alt+F4")});
    if (program->waitForFinished(3000)) return true;
  }
  return false;
}

QImage DesktopSession::windowPicture(const QString& window) {
  QProcess import;
  import.setProcessEnvironment(processEnvironment());
  import.start(QStringLiteral("import"), {QStringLiteral("-window"), window, QStringLiteral("png:-")});
  import.waitForFinished(30000);
  // import writes the window as PNG to its standard output ("png:-"); when nothing comes, the
  // QImage is null.
  return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

int DesktopSession::designTop(const QString& window) {
  // The design area is 529 pixels tall and ends just above the status bar, so its top is the
  // picture's height less both: a window 600 pixels high gives 600 - 529 - 22 = 49.
  return windowPicture(window).height() - 529 - kStatusBarHeight;
}

void DesktopSession::clickInDesign(const QString& window, QPoint point) {
  // With --window the coordinates are relative to that window, so x is used as is and y is moved
  // down by designTop().
  run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                  QString::number(point.x()), QString::number(designTop(window) + point.y()),
                                  QStringLiteral("click"), QStringLiteral("1")});
}

bool DesktopSession::killTrayHost() {
  // With no tray host (trayHost not asked for, or trayer never came up) there is nothing to end.
  if (!trayHost_) return false;
  trayHost_->kill();
  return trayHost_->waitForFinished(10000);
}

QStringList DesktopSession::visibleWindows(const QString& title) {
  const QString ids = run(QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                           QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
  return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList DesktopSession::boxes(const QString& title) {
  // The main window is as wide as its design area.
  static const QRegularExpression mainWidth(QStringLiteral("Width:\\s+536\\b"));
  QStringList found;
  for (const QString& window : visibleWindows(title)) {
    if (!run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).contains(mainWidth)) found << window;
  }
  return found;
}

QStringList DesktopSession::streamingThreads(qint64 pid) {
  QStringList names;
  const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
  // Each thread of the process has a folder here whose comm file holds its name.
  for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks + QLatin1Char('/') + task + QStringLiteral("/comm"));
    // A thread that ended between the listing and the open is skipped.
    if (!comm.open(QIODevice::ReadOnly)) continue;
    const QString name = QString::fromUtf8(comm.readAll()).trimmed();
    // GStreamer names each streaming thread after its element and pad ("videotestsrc0:src").
    if (name.contains(QLatin1Char(':'))) names << name;
  }
  return names;
}

bool DesktopSession::waitFor(const std::function<bool()>& condition, int seconds) {
  // The deadline is checked only after a failed try, so the condition runs at least once even when
  // seconds is 0.
  QDeadlineTimer deadline(seconds * 1000);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    // Processing events between tries lets QProcess states and output update; with the 50 ms
    // sleep, the condition runs at most about ten times a second.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(50);
  }
  return true;
}
