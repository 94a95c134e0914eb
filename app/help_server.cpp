// SPDX-License-Identifier: MIT
#include "help_server.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

#include <utility>

#include "help_protocol.h"
#include "help_viewer.h"

namespace zelvora {

// Nothing is served until listen() is called. The viewer is held by reference and must outlive
// this object; server_ is a child that QObject deletes.
HelpServer::HelpServer(HelpViewer& viewer, HelpJournal journal, QString socketPath, pid_t gamePid,
                       QObject* parent)
    : QObject(parent), viewer_(viewer), journal_(std::move(journal)),
      socketPath_(std::move(socketPath)), gamePid_(gamePid), server_(new QLocalServer(this))
{
    // Has to be set before listening, because the access rights are applied when the socket is
    // created.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &HelpServer::acceptConnections);
    gameWatch_.setInterval(ParentCheckMs);
    connect(&gameWatch_, &QTimer::timeout, this, &HelpServer::checkGame);
}

HelpServer::~HelpServer()
{
    server_->close();
}

bool HelpServer::listen()
{
    if (socketPath_.isEmpty())
        return false;
    // The name is ours alone (private directory, our game's pid): whatever lies there is a
    // leftover of a viewer that died.
    QLocalServer::removeServer(socketPath_);
    if (!server_->listen(socketPath_))
        return false;
    journal_.record({QStringLiteral("started"), QString::number(getpid())});
    gameWatch_.start();
    // The timer first fires after ParentCheckMs, so this catches a game that has gone during
    // start-up. finished() may then come before the event loop runs, which is why main connects it
    // queued.
    checkGame();
    return true;
}

void HelpServer::acceptConnections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        const auto uid = HelpProtocol::peerUid(socket->socketDescriptor());
        if (!uid || *uid != getuid()) {
            journal_.record({QStringLiteral("refused"), uid ? QString::number(*uid) : QString()});
            // The disconnected handler below is not connected yet for a refused socket, so its
            // deletion is scheduled here.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The entry must exist before any read: readRequests ignores a socket it does not find
        // here.
        pending_.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequests(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            pending_.remove(socket);
            socket->deleteLater();
        });
        // Bytes that came before readyRead was connected would raise no further signal, so they
        // are read now.
        readRequests(socket);
    }
}

void HelpServer::readRequests(QLocalSocket* socket)
{
    auto it = pending_.find(socket);
    if (it == pending_.end())
        return;
    it->append(socket->readAll());
    QStringList request;
    // One read may hold several requests or only part of one. Whole ones are answered in order; a
    // partial one stays in pending_ until more bytes arrive.
    for (;;) {
        const HelpProtocol::Take taken = HelpProtocol::take(*it, request);
        if (taken == HelpProtocol::Take::Incomplete)
            return;
        if (taken == HelpProtocol::Take::Malformed) {
            journal_.record({QStringLiteral("malformed")});
            // Erased before abort(), which can emit disconnected and run the handler that removes
            // the same entry.
            pending_.erase(it);
            socket->abort();
            return;
        }
        socket->write(HelpProtocol::encode({carryOut(request)}));
        socket->flush();
        if (quitting_) {
            // The event loop is about to end, so the last answer gets up to a second to leave
            // first.
            socket->waitForBytesWritten(1000);
            emit finished();
            return;
        }
    }
}

QString HelpServer::carryOut(const QStringList& request)
{
    // value() yields an empty string for a missing field, so short requests can be read before
    // their size is checked.
    const QString verb = request.value(0);
    const QString file = request.value(1);
    const QString argument = request.value(2);
    bool done = false;
    // The field count must match exactly: "contents" with a third field matches no branch and is
    // answered as failed.
    if (request.size() == 2 && verb == QLatin1String(HelpProtocol::Contents)) {
        done = viewer_.showContents(file);
    } else if (request.size() == 3 && verb == QLatin1String(HelpProtocol::Command)) {
        done = viewer_.runCommand(file, argument);
    } else if (request.size() == 3 && verb == QLatin1String(HelpProtocol::Context)) {
        done = viewer_.showContext(file, argument);
    } else if (request.size() == 2 && verb == QLatin1String(HelpProtocol::Quit)) {
        viewer_.close();
        // readRequests sees this flag after sending the answer and emits finished(); checkGame
        // sees it and stays silent.
        quitting_ = done = true;
    }
    QStringList entry = request;
    entry.append(QLatin1String(done ? HelpProtocol::Ok : HelpProtocol::Failed));
    if (done && verb != QLatin1String(HelpProtocol::Quit))
        entry << viewer_.windowTitle();
    journal_.record(entry);
    return QLatin1String(done ? HelpProtocol::Ok : HelpProtocol::Failed);
}

void HelpServer::checkGame()
{
    // Once the game has gone this process is re-parented and nobody will ask again.
    if (getppid() != gamePid_ && !quitting_) {
        journal_.record({QStringLiteral("orphaned")});
        quitting_ = true;
        emit finished();
    }
}

}  // namespace zelvora
