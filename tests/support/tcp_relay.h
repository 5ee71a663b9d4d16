#pragma once

#include <QString>
#include <QTemporaryDir>

#include "support/server_process.h"

// A TCP relay (tcp_relay.py) on 127.0.0.1 in front of a test's server, for cutting a
// connection mid-file: it can hold what goes towards the server after some bytes, and stop()
// cuts every connection through it. The test starts and stops it, on the same port each time;
// it also ends by itself after five minutes, or when the test dies.
class TcpRelay {
 public:
  TcpRelay();

  // From the next start on, what goes towards the server stops after `bytes` in all (0:
  // never); holding() says when it has come that far.
  void holdAfter(qint64 bytes) { holdAfter_ = bytes; }
  bool holding() const;

  // Starts it in front of 127.0.0.1:`target` and waits until it answers; "" or why it did
  // not start.
  QString start(quint16 target);
  void stop() { process_.stop(); }

  quint16 port() const { return port_; }

 private:
  QTemporaryDir root_;
  quint16 port_;
  qint64 holdAfter_ = 0;
  ServerProcess process_;
};
