/*
 * Serves one JPEG picture as a motion-JPEG stream from a dedicated thread. The constructor encodes
 * the picture once and may halve it. It then starts the thread and blocks on a semaphore until the
 * listener has tried to bind, so url() is ready when construction returns. Loop::Serve hangs each
 * connection's timers and handlers on its socket, so they die with it. Port and counters are
 * atomics because the test reads them from its own thread while the server thread writes them.
 */
#include "support/mjpeg_server.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include "core/hand_over.h"

namespace {

QByteArray JpegPicture(const QColor& colour) {
  QImage image(320, 240, QImage::Format_RGB888);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 90);
  return bytes;
}

// Each part opens with the boundary named in the reply header and states its length, so a reader
// can cut out pictures without scanning for JPEG markers.
QByteArray Part(const QByteArray& picture) {
  return "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " +
         QByteArray::number(picture.size()) + "\r\n\r\n" + picture + "\r\n";
}

}  // namespace

// The server's side of each connection, on the server's thread.
class MjpegServer::Loop {
 public:
  static void Serve(MjpegServer* server, QTcpSocket* socket) {
    const Options& options = server->options_;
    // Numbering starts at 1. Example: with endingConnections 2 and framesPerConnection 5,
    // connections 1 and 2 stop after five pictures. Connection 3 gets limit 0 and never stops.
    const int number = ++server->connections_;
    const int limit = number <= options.endingConnections ? options.framesPerConnection : 0;
    // The timer is a child of the socket, so the deleteLater on disconnect destroys it too, along
    // with its connections.
    auto* frames = new QTimer(socket);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [server, socket] {
      ++server->ended_;
      socket->deleteLater();
    });
    // The socket is the context of this single-shot, so the cut is dropped if the socket is
    // deleted first.
    QTimer::singleShot(options.lifetime, socket, [socket] { socket->disconnectFromHost(); });
    // The reply starts once the request has come in.
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [=] {
      socket->readAll();
      // readyRead can fire more than once for a request. The started property on the timer makes
      // the header and the timer connection happen only once.
      if (frames->property("started").toBool()) return;
      frames->setProperty("started", true);
      socket->write(
          "HTTP/1.0 200 OK\r\nConnection: close\r\nCache-Control: no-cache\r\n"
          "Content-Type: multipart/x-mixed-replace; boundary=frame\r\n\r\n");
      if (options.silent) return;
      // Integer division: fps 30 gives a 33 ms interval.
      frames->setInterval(1000 / options.fps);
      QObject::connect(frames, &QTimer::timeout, socket, [=] {
        socket->write(Part(server->picture_));
        // The count lives on the timer as a property because the lambda captures by value and
        // cannot keep a mutable count of its own.
        const int sent = frames->property("sent").toInt() + 1;
        frames->setProperty("sent", sent);
        if (limit > 0 && sent >= limit) {
          frames->stop();
          socket->disconnectFromHost();
        }
      });
      // The first picture goes out after firstFrameDelay plus one full interval, because a started
      // timer waits an interval before its first timeout.
      QTimer::singleShot(options.firstFrameDelay, frames, [frames] { frames->start(); });
    });
  }
};

// Listens and serves until quit().
class MjpegServer::Thread : public QThread {
 public:
  Thread(MjpegServer* server, QSemaphore* listening) : server_(server), listening_(listening) {}

 protected:
  void run() override {
    QTcpServer listener;
    // If listen fails, port_ stays 0, which url() turns into an empty string. The semaphore is
    // released either way, so the constructor does not wait forever.
    if (listener.listen(QHostAddress::LocalHost)) server_->port_ = listener.serverPort();
    QObject::connect(&listener, &QTcpServer::newConnection, &listener, [this, &listener] {
      while (QTcpSocket* socket = listener.nextPendingConnection()) Loop::Serve(server_, socket);
    });
    listening_->release();
    exec();
    // Connections still open end with the server.
    for (QTcpSocket* socket : listener.findChildren<QTcpSocket*>()) socket->abort();
    // Paired with hand_over::Acquire in the destructor, which runs after wait() returns.
    hand_over::Release(this);
  }

 private:
  MjpegServer* server_;
  QSemaphore* listening_;
};

MjpegServer::MjpegServer(Options options)
    : options_(std::move(options)), picture_(JpegPicture(options_.colour)) {
  // Only the encoded bytes are halved, so each part still states its true, shorter length, and
  // just the JPEG inside is incomplete.
  if (options_.cutPictures) picture_.truncate(picture_.size() / 2);
  QSemaphore listening;
  thread_ = new Thread(this, &listening);
  thread_->start();
  // The semaphore lives on this stack. That holds up because run() releases it before exec() and
  // never touches it again.
  listening.acquire();
}

MjpegServer::~MjpegServer() {
  // quit() ends exec() in run(), which aborts the remaining sockets before wait() returns. Only
  // after that is the thread object deleted.
  thread_->quit();
  thread_->wait();
  hand_over::Acquire(thread_);
  delete thread_;
}

QString MjpegServer::url() const {
  return port_ ? QStringLiteral("http://127.0.0.1:%1/").arg(port_.load()) : QString();
}
