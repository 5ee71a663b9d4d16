#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A WebDAV server (lighttpd with mod_webdav) on 127.0.0.1 for tests, with one user who logs
// in with a password (basic). The test starts and stops it, on the same port each time; it
// also ends by itself after five minutes, even when the test dies.
class WebDavServer {
 public:
  WebDavServer(const QByteArray& user, const QByteArray& password);
  ~WebDavServer();
  WebDavServer(const WebDavServer&) = delete;
  WebDavServer& operator=(const WebDavServer&) = delete;

  // Why it cannot run here (lighttpd or its WebDAV module missing); "" when it can.
  static QString missing();

  // Starts it and waits until it answers; "" or why it did not start.
  QString start();
  void stop();

  // The folder it serves, with a "/" at the end.
  QString folder() const;
  // "http://USER@127.0.0.1:PORT/".
  QString url() const;
  // The requests it served, "PUT /a.JPG 201", oldest first.
  QStringList requests() const;

 private:
  QTemporaryDir root_;
  QByteArray user_;
  quint16 port_ = 0;
  std::unique_ptr<QProcess> process_;
};
