/*
 * Keeps one running program per socket name. A new start calls HandOver first and, when no
 * instance takes the message, calls Listen so that later starts can reach it. A message is one
 * UTF-8 line ending in a newline. The listener answers "ok" before it emits Received, and HandOver
 * counts the message as taken only when that answer arrives within the timeout.
 */
#include "gui/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace kovalt::gui {
namespace {
constexpr int kTimeoutMs = 1500;
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::DefaultName() {
  // The user id is part of the name, so each user's instances share one socket and do not reach
  // another user's.
  return QStringLiteral("kovalt-%1").arg(static_cast<qulonglong>(getuid()));
}

bool SingleInstance::HandOver(const QString& message) {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(kTimeoutMs)) return false;
  socket.write(message.toUtf8() + '\n');
  if (!socket.waitForBytesWritten(kTimeoutMs)) return false;
  // The running program answers once it has taken the message.
  return socket.waitForReadyRead(kTimeoutMs) && socket.readAll().startsWith("ok");
}

bool SingleInstance::Listen() {
  server_ = new QLocalServer(this);
  // UserAccessOption lets only the same user connect.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) {
    // A socket left by a program that ended without cleaning up.
    QLocalServer::removeServer(name_);
    if (!server_->listen(name_)) return false;
  }
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // Waits for a full line: partial data stays buffered until a later readyRead completes it.
        if (!socket->canReadLine()) return;
        const QString message = QString::fromUtf8(socket->readLine()).trimmed();
        socket->write("ok\n");
        socket->flush();
        emit Received(message);
      });
    }
  });
  return true;
}

}  // namespace kovalt::gui
