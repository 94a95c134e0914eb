// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <sys/types.h>

#include "help_journal.h"

class QLocalServer;
class QLocalSocket;

namespace zelvora {

class HelpViewer;

// The viewer's end of the socket: accepts connections of this user only, reads the game's
// requests, has the viewer carry them out and answers each once it is done. It ends the
// viewer when told to quit and when the game that started it has gone.
class HelpServer : public QObject {
    Q_OBJECT

public:
    // How often the viewer looks whether its game is still there.
    static constexpr int ParentCheckMs = 250;

    HelpServer(HelpViewer& viewer, HelpJournal journal, QString socketPath, pid_t gamePid,
               QObject* parent = nullptr);
    ~HelpServer() override;

    // Starts listening; false when the socket cannot be made.
    bool listen();

signals:
    // The viewer should end: quit was asked, or the game has gone.
    void finished();

private:
    void acceptConnections();
    void readRequests(QLocalSocket* socket);
    QString carryOut(const QStringList& request);
    void checkGame();

    HelpViewer& viewer_;
    HelpJournal journal_;
    QString socketPath_;
    pid_t gamePid_;
    QLocalServer* server_ = nullptr;
    QHash<QLocalSocket*, QByteArray> pending_;
    QTimer gameWatch_;
    bool quitting_ = false;
};

}  // namespace zelvora
