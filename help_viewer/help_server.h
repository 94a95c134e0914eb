// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <sys/resource.h>
#include <sys/types.h>

class QLocalSocket;

namespace zelvora {

class HelpViewer;
class LocalListener;

// The viewer's end of the socket: accepts connections of this user only, reads the game's
// requests, has the viewer carry them out and answers each once it is done. It ends the
// viewer when told to quit and when the game that started it has gone.
class HelpServer : public QObject {
    Q_OBJECT

public:
    // How often the viewer looks whether its game is still there.
    static constexpr int ParentCheckMs = 250;
    // The game needs one connection; beyond these the oldest is closed to make room, and so
    // it is when fewer than ReservedDescriptors would be left.
    static constexpr int MaxConnections = 16;
    static constexpr int ReservedDescriptors = 8;

    HelpServer(HelpViewer& viewer, QString socketPath, pid_t gamePid, QObject* parent = nullptr);
    ~HelpServer() override;

    // Starts listening; false, with the reason in error, when the socket cannot be made.
    bool listen(QString* error);
    // Whether listen() failed because another program answers at the socket.
    bool socketInUse() const;

signals:
    // The viewer should end: quit was asked, or the game has gone.
    void finished();
    // What the viewer did, as fields: "started" and its pid, "refused" and the stranger's
    // uid, "malformed", "orphaned", or a request with its answer and the window's title.
    void noted(const QStringList& event);

private:
    void accept(int descriptor);
    // How many more descriptors the process may open.
    static rlim_t freeDescriptors();
    void dropOldest();
    void forget(QLocalSocket* socket);
    void readRequests(QLocalSocket* socket);
    QString carryOut(const QStringList& request);
    void checkGame();

    HelpViewer& viewer_;
    QString socketPath_;
    pid_t gamePid_;
    LocalListener* listener_ = nullptr;
    // Oldest first.
    QList<QLocalSocket*> connections_;
    QHash<QLocalSocket*, QByteArray> pending_;
    QTimer gameWatch_;
    bool quitting_ = false;
};

}  // namespace zelvora
