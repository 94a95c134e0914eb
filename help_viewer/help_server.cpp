// SPDX-License-Identifier: MIT
#include "help_viewer/help_server.h"

#include <QLocalSocket>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

#include "help/help_protocol.h"
#include "help_viewer/help_viewer.h"
#include "help_viewer/local_listener.h"

namespace zelvora {

// Serves a local socket for one viewer process: each connection's bytes gather in pending_, are
// cut into requests, carried out on the viewer and answered in the order they came. The listener
// hands over raw descriptors, which become sockets once the peer's user id matches. connections_
// and pending_ hold the same sockets and change together in accept() and forget(). Setting
// quitting_, on a quit request or when the parent process changes, leads to finished(). Nothing is
// served or watched until listen() succeeds.
HelpServer::HelpServer(HelpViewer& viewer, QString socketPath, pid_t gamePid, QObject* parent)
    : QObject(parent), viewer_(viewer), socketPath_(std::move(socketPath)), gamePid_(gamePid),
      listener_(new LocalListener(this))
{
    connect(listener_, &LocalListener::accepted, this, &HelpServer::accept);
    connect(listener_, &LocalListener::descriptorsRunOut, this, &HelpServer::dropOldest);
    gameWatch_.setInterval(ParentCheckMs);
    connect(&gameWatch_, &QTimer::timeout, this, &HelpServer::checkGame);
}

HelpServer::~HelpServer()
{
    listener_->close();
}

// On failure error is both read and rewritten, so it must not be null.
bool HelpServer::listen(QString* error)
{
    if (!listener_->listen(socketPath_, error)) {
        *error = QStringLiteral("cannot listen at ") + socketPath_ + QStringLiteral(": ") + *error;
        return false;
    }
    emit noted({QStringLiteral("started"), QString::number(getpid())});
    gameWatch_.start();
    // A game that has already gone is noticed now rather than one interval later, so finished()
    // can be emitted before this returns true.
    checkGame();
    return true;
}

bool HelpServer::socketInUse() const
{
    return listener_->inUse();
}

void HelpServer::accept(int descriptor)
{
    // Until a socket takes the descriptor over, it belongs to this method, and each early return
    // closes it. A peer whose uid can't be read is refused too, with an empty field.
    const auto uid = HelpProtocol::peerUid(descriptor);
    if (!uid || *uid != getuid()) {
        emit noted({QStringLiteral("refused"), uid ? QString::number(*uid) : QString()});
        ::close(descriptor);
        return;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    // The viewer's own work needs descriptors too (documents, fonts, Qt's and GLib's, which end
    // the program when they find none): connections give way first.
    while (!connections_.isEmpty()
           && (connections_.size() >= MaxConnections || freeDescriptors() < ReservedDescriptors))
        dropOldest();
    // Appended after the dropping, so the newcomer is never the one dropped: with 16 open, one
    // goes and this makes 16 again.
    connections_.append(socket);
    pending_.insert(socket, {});
    connect(
        socket, &QLocalSocket::readyRead, this, [this, socket] { readRequests(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { forget(socket); });
    readRequests(socket);
}

// Counts the entries of /proc/self/fd against the soft limit: 12 entries mean 9 open descriptors,
// which leaves 1015 of 1024. An unreadable limit counts as unlimited, an unreadable listing as
// nothing left, which makes accept() drop every older connection.
rlim_t HelpServer::freeDescriptors()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return RLIM_INFINITY;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return 0;
    rlim_t open = 0;
    while (readdir(dir))
        ++open;
    closedir(dir);
    // Less ".", ".." and the listing's own descriptor.
    open = open > 3 ? open - 3 : 0;
    return limit.rlim_cur > open ? limit.rlim_cur - open : 0;
}

void HelpServer::dropOldest()
{
    if (!connections_.isEmpty())
        forget(connections_.first());
}

void HelpServer::forget(QLocalSocket* socket)
{
    // Also the guard against a second call for the same socket.
    if (!connections_.removeOne(socket))
        return;
    pending_.remove(socket);
    // Disconnected first, so that abort() can't call back into this object. Deletion is deferred
    // because the socket's own signal or readRequests() may still be using it.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void HelpServer::readRequests(QLocalSocket* socket)
{
    auto it = pending_.find(socket);
    if (it == pending_.end())
        return;
    it->append(socket->readAll());
    QStringList request;
    // One read may bring several requests or only part of one; an incomplete rest stays in
    // pending_ for the next readyRead.
    for (;;) {
        const HelpProtocol::Take taken = HelpProtocol::take(*it, request);
        if (taken == HelpProtocol::Take::Incomplete)
            return;
        if (taken == HelpProtocol::Take::Malformed) {
            emit noted({QStringLiteral("malformed")});
            forget(socket);
            return;
        }
        socket->write(HelpProtocol::encode({carryOut(request)}));
        socket->flush();
        if (quitting_) {
            // The answer gets up to a second to leave before finished() ends the viewer.
            socket->waitForBytesWritten(1000);
            emit finished();
            return;
        }
        // Carrying out or answering may have led to forget(), so the old iterator can't be
        // trusted.
        it = pending_.find(socket);
        if (it == pending_.end())
            return;
    }
}

// The field count includes the verb and must match exactly; an unknown verb or wrong count leaves
// done false and is answered as failed.
QString HelpServer::carryOut(const QStringList& request)
{
    const QString verb = request.value(0);
    const QString file = request.value(1);
    const QString argument = request.value(2);
    bool done = false;
    if (request.size() == 2 && verb == QLatin1String(HelpProtocol::Contents)) {
        done = viewer_.showContents(file);
    } else if (request.size() == 3 && verb == QLatin1String(HelpProtocol::Command)) {
        done = viewer_.runCommand(file, argument);
    } else if (request.size() == 3 && verb == QLatin1String(HelpProtocol::Context)) {
        done = viewer_.showContext(file, argument);
    } else if (request.size() == 5 && verb == QLatin1String(HelpProtocol::Place)) {
        const auto frame = HelpProtocol::rectFromField(request.value(2));
        const auto client = HelpProtocol::rectFromField(request.value(3));
        const auto board = HelpProtocol::rectFromField(request.value(4));
        done = frame && client && board;
        // One unreadable rectangle rejects all three, and the viewer keeps the place it had.
        if (done)
            viewer_.setGamePlace({*frame, *client, *board});
    } else if (request.size() == 2 && verb == QLatin1String(HelpProtocol::Quit)) {
        viewer_.close();
        quitting_ = done = true;
    }
    QStringList event = request;
    event.append(QLatin1String(done ? HelpProtocol::Ok : HelpProtocol::Failed));
    if (done && verb != QLatin1String(HelpProtocol::Quit)
        && verb != QLatin1String(HelpProtocol::Place))
        event << viewer_.windowTitle();
    emit noted(event);
    return QLatin1String(done ? HelpProtocol::Ok : HelpProtocol::Failed);
}

void HelpServer::checkGame()
{
    // Once the game has gone this process is re-parented and nobody will ask again.
    if (getppid() != gamePid_ && !quitting_) {
        emit noted({QStringLiteral("orphaned")});
        // Set so that later timer ticks don't report the loss again.
        quitting_ = true;
        emit finished();
    }
}

}  // namespace zelvora
