// SPDX-License-Identifier: MIT
#include "help_viewer/local_listener.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "help/local_connection.h"

namespace zelvora {

namespace {

QString systemError(const char* what)
{
    return QLatin1String(what) + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
}

// The socket file to remove however the process ends: by exit() (Qt's X11 platform exits so
// when the display goes away) or by a signal that would end it, where no destructor runs.
// One listener at a time is armed; only async-signal-safe calls touch it.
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

void installSocketRemoval()
{
    static bool installed = false;
    if (installed)
        return;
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

void armSocketRemoval(const QByteArray& path, dev_t device, ino_t inode)
{
    installSocketRemoval();
    armed = 0;
    std::memcpy(armedPath, path.constData(), static_cast<std::size_t>(path.size()) + 1);
    armedDevice = device;
    armedInode = inode;
    armed = 1;
}

}  // namespace

LocalListener::LocalListener(QObject* parent) : QObject(parent) {}

LocalListener::~LocalListener()
{
    close();
}

bool LocalListener::listen(const QString& path, QString* error)
{
    close();
    inUse_ = false;
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) {
        *error = QStringLiteral("the path is too long for a socket");
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));

    // Only a dead socket is ever replaced, never a live one nor a file that bears the name.
    struct stat old {};
    if (lstat(name.constData(), &old) == 0 && S_ISSOCK(old.st_mode)) {
        if (LocalConnection::answersAt(path)) {
            inUse_ = true;
            *error = QStringLiteral("another program is listening there");
            return false;
        }
        ::unlink(name.constData());
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = systemError("socket");
        return false;
    }
    // The socket file takes the socket's mode when it is bound, so it is never open to others.
    struct stat made {};
    if (fchmod(fd, 0600) != 0
        || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        *error = systemError("bind");
        ::close(fd);
        return false;
    }
    if (::listen(fd, SOMAXCONN) != 0 || lstat(name.constData(), &made) != 0) {
        *error = systemError("listen");
        ::unlink(name.constData());
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    device_ = made.st_dev;
    inode_ = made.st_ino;
    armSocketRemoval(name, device_, inode_);
    spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &LocalListener::acceptPending);
    return true;
}

void LocalListener::close()
{
    if (fd_ < 0)
        return;
    delete notifier_;
    notifier_ = nullptr;
    const QByteArray name = QFile::encodeName(path_);
    if (armed && armedDevice == device_ && armedInode == inode_)
        armed = 0;
    struct stat st {};
    if (lstat(name.constData(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_)
        ::unlink(name.constData());
    ::close(fd_);
    fd_ = -1;
    if (spare_ >= 0)
        ::close(spare_);
    spare_ = -1;
}

void LocalListener::acceptPending()
{
    bool askedForRoom = false;
    // A bounded number per wake, so that a flood of connections cannot starve the requests.
    for (int taken = 0; fd_ >= 0 && taken < MaxAcceptsPerWake; ++taken) {
        const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection >= 0) {
            emit accepted(connection);
            askedForRoom = false;
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno != EMFILE && errno != ENFILE)
            return;
        if (!askedForRoom) {
            askedForRoom = true;
            emit descriptorsRunOut();
            continue;
        }
        // Nothing was freed: the spare descriptor makes room to take the newcomer and close it,
        // or the listener would be woken for it again and again.
        if (spare_ >= 0)
            ::close(spare_);
        const int dropped = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (dropped >= 0)
            ::close(dropped);
        spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (dropped < 0) {
            pauseListening();
            return;
        }
        askedForRoom = false;
    }
}

void LocalListener::pauseListening()
{
    notifier_->setEnabled(false);
    QTimer::singleShot(PauseWhenStuckMs, this, [this] {
        if (spare_ < 0 && fd_ >= 0)
            spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (notifier_)
            notifier_->setEnabled(true);
    });
}

}  // namespace zelvora
