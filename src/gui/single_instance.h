// One program per user: a second start hands its file to the running program over a local
// socket and ends (the stand-in for opening by DDE from the shell).
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace kovalt::gui {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // name identifies the program's socket; the default is per user.
  explicit SingleInstance(QString name = DefaultName(), QObject* parent = nullptr);
  ~SingleInstance() override;

  // Returns true when another instance took the message (an absolute path, or empty to be
  // brought to the front); this one should then end.
  bool HandOver(const QString& message);
  // Starts listening; returns false when the socket cannot be made.
  bool Listen();

  static QString DefaultName();

 signals:
  // A later start handed over a path (empty: just come to the front).
  void Received(const QString& message);

 private:
  QString name_;
  QLocalServer* server_ = nullptr;
};

}  // namespace kovalt::gui
