#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "support/server_process.h"

// A WebDAV server (lighttpd with mod_webdav) on 127.0.0.1 for tests, with one user who logs
// in with a password (basic). The test starts and stops it, on the same port each time; it
// also ends by itself after five minutes, even when the test dies.
class WebDavServer {
 public:
  WebDavServer(const QByteArray& user, const QByteArray& password);

  // Why it cannot run here (lighttpd or its WebDAV module missing); "" when it can.
  static QString missing();

  // Starts it and waits until it answers; "" or why it did not start.
  QString start();
  // Ends it, and with it every connection to it.
  void stop() { process_.stop(); }

  quint16 port() const { return port_; }

  // The folder it serves, with a "/" at the end.
  QString folder() const;
  // "http://USER@127.0.0.1:PORT/", to `port` instead of its own when given (a relay).
  QString url(quint16 port = 0) const;
  // The requests it served, "PUT /a.JPG 201", oldest first.
  QStringList requests() const;

 private:
  QTemporaryDir root_;
  QByteArray user_;
  quint16 port_ = 0;
  ServerProcess process_;
};
