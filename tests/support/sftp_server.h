#pragma once

#include <QString>
#include <QTemporaryDir>

#include "support/server_process.h"

// OpenSSH's sshd on 127.0.0.1 for tests, serving SFTP to the user the test runs as, in one
// folder. It has a host key of its own; the user's key (id_ed25519) is made in $HOME/.ssh,
// which must be the test's private HOME, and authorized there. The test starts and stops it,
// on the same port each time; it also ends by itself after five minutes, even when the test
// dies.
class SftpServer {
 public:
  SftpServer();

  // Why it cannot run here (sshd, ssh-keygen or sshd's folder /run/sshd missing); "" when it can.
  static QString missing();

  // Starts it and waits until it answers; "" or why it did not start.
  QString start();
  // Ends it, and with it every connection to it.
  void stop() { process_.stop(); }

  quint16 port() const { return port_; }
  // The folder it serves, with a "/" at the end.
  QString folder() const;
  // "sftp://USER@127.0.0.1:PORT/FOLDER/" (with a blank in its path), to `port` instead of its own when given (a relay).
  QString url(quint16 port = 0) const;
  // Its public host key, as ssh-keygen wrote it.
  QString hostKey() const;
  // Adds its host key to $HOME/.ssh/known_hosts, for connections to `port` (default: its own).
  void trust(quint16 port = 0) const;

 private:
  QTemporaryDir root_;
  QString home_;
  quint16 port_;
  ServerProcess process_;
};
