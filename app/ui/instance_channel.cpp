#include "app/ui/instance_channel.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace zorad {

namespace {

// One request: "OPEN " and the path in UTF-8, ended by a newline; the answer "OK" or "NO" and a
// newline. A request longer than this, or not ended in time, is dropped.
constexpr const char* kOpen = "OPEN ";
constexpr qint64 kMaxRequest = 8192;
constexpr int kRequestTimeoutMs = 3000;

}  // namespace

QString instanceSocketName(const QString& lockPath) {
  QString name = lockPath;
  if (name.endsWith(".lock")) name.chop(5);
  return name + ".socket";
}

QString handableCasePath(const QString& file) {
  const QFileInfo info(file);
  const QString suffix = info.suffix().toUpper();
  if (!info.exists() || (suffix != "CON" && suffix != "SIM")) return {};
  const QString canonical = info.canonicalFilePath();
  const QFileInfo target(canonical);
  if (canonical.isEmpty() || !target.isFile() || target.isSymLink()) return {};
  return canonical;
}

InstanceListener::InstanceListener(QString socketName, QObject* parent)
    : QObject(parent), name_(std::move(socketName)), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  server_->setMaxPendingConnections(4);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
      // A client that never finishes its line is let go.
      QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
    }
  });
}

InstanceListener::~InstanceListener() { server_->close(); }

bool InstanceListener::listen() {
  QLocalServer::removeServer(name_);
  return server_->listen(name_);
}

void InstanceListener::readRequest(QLocalSocket* socket) {
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() > kMaxRequest) socket->abort();
    return;
  }
  const QByteArray line = socket->readLine(kMaxRequest).trimmed();
  QString path;
  if (line.startsWith(kOpen)) {
    const QString asked = QString::fromUtf8(line.mid(static_cast<int>(qstrlen(kOpen))));
    // Only a path that is already canonical: what the sender saw is what opens.
    path = handableCasePath(asked);
    if (path != asked) path.clear();
  }
  socket->write(path.isEmpty() ? "NO\n" : "OK\n");
  socket->flush();
  socket->disconnectFromServer();
  // Opened once the socket's own handling is over (the opening may ask questions of its own).
  if (!path.isEmpty()) QTimer::singleShot(0, this, [this, path] { emit caseHanded(path); });
}

HandOver handCaseToRunningCopy(const QString& socketName, const QString& file, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(socketName);
  if (!socket.waitForConnected(timeoutMs)) return HandOver::noCopyRunning;
  const QString path = handableCasePath(file);
  if (path.isEmpty()) return HandOver::refused;
  socket.write(kOpen + path.toUtf8() + "\n");
  if (!socket.waitForBytesWritten(timeoutMs)) return HandOver::refused;
  while (!socket.canReadLine())
    if (!socket.waitForReadyRead(timeoutMs)) return HandOver::refused;
  return socket.readLine(16).trimmed() == "OK" ? HandOver::opened : HandOver::refused;
}

}  // namespace zorad
