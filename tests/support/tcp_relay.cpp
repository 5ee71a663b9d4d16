/*
 * Runs tcp_relay.py under ServerProcess on a port picked once at construction, passing it the hold
 * limit and a marker file whose presence holding() reports.
 */
#include "support/tcp_relay.h"

#include <QFile>
#include <QFileInfo>

TcpRelay::TcpRelay() : port_(ServerProcess::FreePort()) {}

bool TcpRelay::holding() const { return QFileInfo::exists(root_.filePath(QStringLiteral("held"))); }

QString TcpRelay::start(quint16 target) {
  // Removing the marker before each start keeps holding() false until this run has reached the
  // limit.
  QFile::remove(root_.filePath(QStringLiteral("held")));
  return process_.start(ServerProcess::Python(),
                        {ServerProcess::Script(QStringLiteral("tcp_relay.py")), QStringLiteral("--port"),
                         QString::number(port_), QStringLiteral("--target"), QString::number(target),
                         QStringLiteral("--hold-after"), QString::number(holdAfter_), QStringLiteral("--held"),
                         root_.filePath(QStringLiteral("held"))},
                        port_);
}
