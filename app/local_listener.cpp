// SPDX-License-Identifier: MIT
#include "local_listener.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zelvora {

namespace {

QString systemError(const char* what)
{
    return QLatin1String(what) + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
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
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) {
        *error = QStringLiteral("the path is too long for a socket");
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));

    // Only a socket is ever replaced, never a file that happens to bear the name.
    struct stat old {};
    if (lstat(name.constData(), &old) == 0 && S_ISSOCK(old.st_mode))
        ::unlink(name.constData());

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
