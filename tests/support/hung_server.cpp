#include "support/hung_server.h"

#include <QTcpSocket>

namespace {

// More than any shot: the client waits for the rest of the body.
const QByteArray kAnswerHead = "HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\n";

// The length of the request's body, from its head.
qsizetype BodyLength(const QByteArray& head) {
  for (const QByteArray& line : head.split('\n')) {
    if (line.toLower().startsWith("content-length:")) return line.mid(15).trimmed().toLongLong();
  }
  return 0;
}

}  // namespace

HungServer::HungServer(Answer answer) : answer_(answer) {
  if (!server_.listen(QHostAddress::LocalHost)) {
    error_ = QStringLiteral("cannot listen on 127.0.0.1: ") + server_.errorString();
    return;
  }
  QObject::connect(&server_, &QTcpServer::newConnection, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      clients_.push_back(std::make_unique<Client>(Client{socket, {}}));
      Client* client = clients_.back().get();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, client] { read(*client); });
      read(*client);
    }
  });
  // Two bytes a second: far above the slowest speed a client accepts, far below a useful one.
  trickle_.setInterval(500);
  QObject::connect(&trickle_, &QTimer::timeout, [this] {
    for (const std::unique_ptr<Client>& client : clients_) {
      if (client->answering && client->socket->state() == QAbstractSocket::ConnectedState) client->socket->write(".");
    }
  });
  if (answer_ == Answer::Trickle) trickle_.start();
}

HungServer::~HungServer() {
  trickle_.stop();
  server_.close();
}

QString HungServer::url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }

QStringList HungServer::requests() const {
  QStringList lines;
  for (const std::unique_ptr<Client>& client : clients_) {
    const qsizetype end = client->received.indexOf("\r\n");
    if (end >= 0) lines << QString::fromUtf8(client->received.left(end));
  }
  return lines;
}

int HungServer::open() const {
  int count = 0;
  for (const std::unique_ptr<Client>& client : clients_) {
    if (client->socket->state() == QAbstractSocket::ConnectedState) ++count;
  }
  return count;
}

void HungServer::read(Client& client) {
  const bool headWasIn = client.received.contains("\r\n\r\n");
  client.received += client.socket->readAll();
  if (answer_ == Answer::Nothing || client.answering) return;
  const qsizetype headEnd = client.received.indexOf("\r\n\r\n");
  if (headEnd < 0) return;
  const QByteArray head = client.received.left(headEnd);
  // A client that asks first is told to go on, so that the whole request comes.
  if (!headWasIn && head.toLower().contains("expect: 100-continue")) client.socket->write("HTTP/1.1 100 Continue\r\n\r\n");
  if (client.received.size() - headEnd - 4 < BodyLength(head)) return;
  client.answering = true;
  client.socket->write(kAnswerHead);
}
