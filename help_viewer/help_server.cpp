// SPDX-License-Identifier: MIT
#include "help_viewer/help_server.h"

#include <QFile>
#include <QLocalSocket>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <utility>

#include "help/help_protocol.h"
#include "help/local_connection.h"
#include "help_viewer/help_viewer.h"

namespace zelvora {

namespace {

QString systemError(const char* what)
{
    return QLatin1String(what) + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
}

// The socket file to remove however the process ends: by exit() (Qt's X11 platform exits so
// when the display goes away) or by a signal that would end it, where no destructor runs.
// Only async-signal-safe calls touch it.
char armedPath[sizeof(sockaddr_un::sun_path)];
dev_t armedDevice = 0;
ino_t armedInode = 0;
volatile std::sig_atomic_t armed = 0;

void removeArmedSocket()
{
    if (!armed)
        return;
    armed = 0;
    struct stat st {};
    if (lstat(armedPath, &st) == 0 && st.st_dev == armedDevice && st.st_ino == armedInode)
        ::unlink(armedPath);
}

extern "C" void removeArmedSocketAtExit()
{
    removeArmedSocket();
}

extern "C" void removeArmedSocketOnSignal(int signal)
{
    const int saved = errno;
    removeArmedSocket();
    // The handler was reset on entry: the signal, raised again, ends the process as it would
    // have, once this handler returns.
    raise(signal);
    errno = saved;
}

void armSocketRemoval(const QByteArray& path, const struct stat& made)
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        std::atexit(removeArmedSocketAtExit);
        for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGABRT}) {
            struct sigaction old {};
            // A signal ignored or handled by someone else is left to them.
            if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
                continue;
            struct sigaction action {};
            action.sa_handler = removeArmedSocketOnSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            sigaction(signal, &action, nullptr);
        }
    }
    std::memcpy(armedPath, path.constData(), static_cast<std::size_t>(path.size()) + 1);
    armedDevice = made.st_dev;
    armedInode = made.st_ino;
    armed = 1;
}

}  // namespace

HelpServer::HelpServer(HelpViewer& viewer, QString socketPath, pid_t gamePid, QObject* parent)
    : QObject(parent), viewer_(viewer), socketPath_(std::move(socketPath)), gamePid_(gamePid)
{
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection())
            accept(socket);
    });
    gameWatch_.setInterval(ParentCheckMs);
    connect(&gameWatch_, &QTimer::timeout, this, &HelpServer::checkGame);
}

HelpServer::~HelpServer()
{
    armed = 0;
    server_.close();
}

bool HelpServer::listen(QString* error)
{
    if (!listenAtPath(error)) {
        *error = QStringLiteral("cannot listen at ") + socketPath_ + QStringLiteral(": ") + *error;
        return false;
    }
    emit noted({QStringLiteral("started"), QString::number(getpid())});
    gameWatch_.start();
    checkGame();
    return true;
}

bool HelpServer::listenAtPath(QString* error)
{
    armed = 0;
    const QByteArray name = QFile::encodeName(socketPath_);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) {
        *error = QStringLiteral("the path is too long for a socket");
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));

    // Only a dead socket is ever replaced, never a live one nor a file that bears the name.
    struct stat st {};
    if (lstat(name.constData(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        inUse_ = LocalConnection::answersAt(socketPath_);
        if (inUse_) {
            *error = QStringLiteral("another program is listening there");
            return false;
        }
        ::unlink(name.constData());
    }
    // Made here rather than by Qt, so that binding fails rather than replace what appeared at
    // the path meanwhile, and says why.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = systemError("socket");
        return false;
    }
    // The socket file takes the socket's mode when it is bound, so it is never open to others.
    if (fchmod(fd, 0600) != 0
        || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        *error = systemError("bind");
        ::close(fd);
        return false;
    }
    if (::listen(fd, SOMAXCONN) != 0 || lstat(name.constData(), &st) != 0 || !server_.listen(fd)) {
        *error = systemError("listen");
        ::unlink(name.constData());
        ::close(fd);
        return false;
    }
    armSocketRemoval(name, st);
    return true;
}

void HelpServer::accept(QLocalSocket* socket)
{
    const auto uid = HelpProtocol::peerUid(socket->socketDescriptor());
    if (!uid || *uid != getuid()) {
        emit noted({QStringLiteral("refused"), uid ? QString::number(*uid) : QString()});
        delete socket;
        return;
    }
    socket->setParent(this);
    // The viewer's own work needs descriptors too (documents, fonts, Qt's and GLib's, which end
    // the program when they find none): connections give way first.
    while (!connections_.isEmpty()
           && (connections_.size() >= MaxConnections || freeDescriptors() < ReservedDescriptors))
        dropOldest();
    connections_.append(socket);
    pending_.insert(socket, {});
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequests(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { forget(socket); });
    readRequests(socket);
}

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
    if (!connections_.removeOne(socket))
        return;
    pending_.remove(socket);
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
            socket->waitForBytesWritten(1000);
            emit finished();
            return;
        }
        it = pending_.find(socket);
        if (it == pending_.end())
            return;
    }
}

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
        quitting_ = true;
        emit finished();
        return;
    }
    // Qt's server stops listening for good the first time an accept fails, as it does when no
    // descriptor is left, and the connections still waiting are lost with its socket. It
    // listens again here, with room made for the next one.
    if (!server_.isListening()) {
        dropOldest();
        QString error;
        listenAtPath(&error);
    }
}

}  // namespace zelvora
