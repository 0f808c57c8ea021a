// One running copy per user: a case file double-clicked while the program runs opens in the copy
// that runs. That copy listens on a local socket in the user's runtime folder, beside its lock
// file and reachable only by the same user; a new start with a file connects, hands over the
// file's canonical path and ends. The listening side takes nothing but the path of an existing
// regular file named .CON or .SIM, which it opens as a case: a message is never run.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace zorad {

// The socket's name for a lock file: the same path ending in ".socket" in place of ".lock".
QString instanceSocketName(const QString& lockPath);

// The canonical path of a case file that may be handed over: an existing regular file whose name
// ends in .CON or .SIM (in any case); empty otherwise.
QString handableCasePath(const QString& file);

// The running copy's end: a QLocalServer open to its user only.
class InstanceListener : public QObject {
  Q_OBJECT
public:
  explicit InstanceListener(QString socketName, QObject* parent = nullptr);
  ~InstanceListener() override;
  // Listens, removing a socket a copy that ended without closing left (the caller holds the
  // lock, so no copy can be behind it). False when the socket cannot be made.
  bool listen();

signals:
  // A case file handed over by a new start, its path checked.
  void caseHanded(const QString& path);

private:
  void readRequest(QLocalSocket* socket);
  QString name_;
  QLocalServer* server_;
};

enum class HandOver {
  noCopyRunning,  // nothing listens: this start goes on as the only copy
  opened,         // the running copy took the file
  refused,        // the running copy answered no (the file is no case it can open)
};

// A new start's end: hands the file to the copy listening on the socket, waiting at most
// timeoutMs for it to answer. The file must be handable (handableCasePath), else refused.
HandOver handCaseToRunningCopy(const QString& socketName, const QString& file, int timeoutMs = 5000);

}  // namespace zorad
