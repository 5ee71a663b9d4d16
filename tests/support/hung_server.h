#pragma once

#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>

#include <memory>
#include <vector>

class QTcpSocket;

// A web server on 127.0.0.1 that takes every connection and reads the request, but never
// finishes an answer: a destination that hangs. `Nothing` never writes a byte; `Trickle`
// answers the status line and then sends the body one byte at a time, slowly enough to be
// useless and fast enough that no client gives up on it. It works on the thread that makes
// it, while that thread's event loop runs, and ends with the test.
class HungServer {
 public:
  enum class Answer { Nothing, Trickle };

  explicit HungServer(Answer answer);
  ~HungServer();
  HungServer(const HungServer&) = delete;
  HungServer& operator=(const HungServer&) = delete;

  // "" or why it cannot listen.
  QString error() const { return error_; }
  // "http://127.0.0.1:PORT/".
  QString url() const;
  // The first line of the request of each connection, oldest first: "PUT /.a.JPG.part HTTP/1.1".
  QStringList requests() const;
  int connections() const { return static_cast<int>(clients_.size()); }
  // Connections that the other side has not ended.
  int open() const;

 private:
  struct Client {
    QTcpSocket* socket;
    QByteArray received;
    bool answering = false;  // the whole request is in and the answer has begun
  };
  void read(Client& client);

  Answer answer_;
  QTcpServer server_;
  std::vector<std::unique_ptr<Client>> clients_;
  QTimer trickle_;
  QString error_;
};
