#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <atomic>
#include <chrono>
#include <climits>

// A motion-JPEG network camera on 127.0.0.1 for tests: every connection gets one JPEG picture
// repeated as multipart/x-mixed-replace at a steady rate. It runs on its own thread, so a test
// may block in a grab meanwhile; every connection ends by itself after `lifetime`.
class MjpegServer {
 public:
  struct Options {
    QColor colour = Qt::darkCyan;  // of the 320x240 picture
    int fps = 30;
    std::chrono::milliseconds firstFrameDelay{0};
    bool silent = false;  // sends the reply's header, never a picture
    bool cutPictures = false;  // sends the first half of each picture only
    // The first `endingConnections` connections end after `framesPerConnection` pictures
    // (0: they do not end); later ones run on.
    int framesPerConnection = 0;
    int endingConnections = INT_MAX;
    std::chrono::milliseconds lifetime{60000};
  };

  explicit MjpegServer(Options options);
  ~MjpegServer();
  MjpegServer(const MjpegServer&) = delete;
  MjpegServer& operator=(const MjpegServer&) = delete;

  // "" when it could not listen.
  QString url() const;
  int connections() const { return connections_; }
  int endedConnections() const { return ended_; }

 private:
  class Loop;
  class Thread;

  Options options_;
  QByteArray picture_;
  Thread* thread_ = nullptr;
  std::atomic<quint16> port_{0};
  std::atomic<int> connections_{0};
  std::atomic<int> ended_{0};
};
