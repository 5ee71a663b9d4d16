#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// A server program that a test fixture runs on 127.0.0.1: started, waited for until its port
// answers, and ended together with the processes it started, so that no connection to it
// outlives stop(). The program itself must end by itself too (a timeout or parent-death
// guard), in case the test dies.
class ServerProcess {
 public:
  ServerProcess() = default;
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // A port on 127.0.0.1 that is free now.
  static quint16 FreePort();
  // Debian's own python3, which its python3-* packages are installed for, and the path of a
  // script of this folder for it.
  static QString Python() { return QStringLiteral("/usr/bin/python3"); }
  static QString Script(const QString& name);

  // Starts `program`, hands it `input` on its standard input and waits until 127.0.0.1:`port`
  // answers; "" or why it did not start, with what it wrote to its standard error.
  QString start(const QString& program, const QStringList& arguments, quint16 port, const QByteArray& input = {});
  void stop();

 private:
  std::unique_ptr<QProcess> process_;
};
