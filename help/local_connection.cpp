// SPDX-License-Identifier: MIT
#include "help/local_connection.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace zelvora {

LocalConnection::~LocalConnection()
{
    close();
}

namespace {

// Milliseconds as a socket option's time value. 0 or less gives the zero value, which the
// option reads as no limit at all, so callers never pass it.
timeval timeValue(qint64 ms)
{
    timeval value{};
    if (ms > 0) {
        value.tv_sec = static_cast<time_t>(ms / 1000);
        value.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    }
    return value;
}

}  // namespace

bool LocalConnection::answersAt(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0)
        return false;
    const int connected =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // A full queue still means someone listens.
    const bool answers = connected == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(probe);
    return answers;
}

bool LocalConnection::connectTo(const QString& path, int timeoutMs)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));

    // A local connect waits only while the listener's queue is full. With time to wait, the
    // send timeout bounds that wait; with none, the socket does not block and one try is all.
    const bool mayWait = timeoutMs > 0;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (mayWait ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0)
        return false;
    const QDeadlineTimer deadline(mayWait ? timeoutMs : 0);
    auto fail = [fd] {
        ::close(fd);
        return false;
    };
    for (;;) {
        if (mayWait) {
            // Set anew before every try, so a signal that cuts a wait short cannot restart it
            // at its full length: the tries together stay within the deadline.
            const qint64 left = deadline.remainingTime();
            if (left == 0)
                return fail();
            const timeval limit = timeValue(left);
            if (setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0)
                return fail();
        }
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        if (errno != EINTR || !mayWait)
            return fail();
    }
    if (mayWait) {
        const timeval none{};
        const int flags = fcntl(fd, F_GETFL);
        if (setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none) != 0 || flags < 0
            || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
            return fail();
    }
    fd_ = fd;
    return true;
}

bool LocalConnection::waitFor(short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        pollfd probe{fd_, events, 0};
        const int ready =
            ::poll(&probe, 1, left < 0 ? -1 : static_cast<int>(std::min<qint64>(left, 1 << 30)));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

LocalConnection::Status LocalConnection::writeAll(const QByteArray& data,
                                                  const QDeadlineTimer& deadline)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        if (fd_ < 0)
            return Status::Closed;
        const ssize_t n =
            ::send(fd_, data.constData() + sent, static_cast<std::size_t>(data.size() - sent),
                   MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(POLLOUT, deadline))
                return Status::TimedOut;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            close();
            return Status::Closed;
        }
    }
    return Status::Done;
}

LocalConnection::Status LocalConnection::readSome(QByteArray& buffer,
                                                  const QDeadlineTimer& deadline)
{
    char chunk[4096];
    for (;;) {
        if (fd_ < 0)
            return Status::Closed;
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            buffer.append(chunk, n);
            return Status::Done;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(POLLIN, deadline))
                return Status::TimedOut;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        close();
        return Status::Closed;
    }
}

void LocalConnection::discardPending()
{
    // Only what is queued now: a peer that goes on writing, or one that has closed (whose end
    // reads as 0 bytes for ever), cannot keep the caller here.
    int queued = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &queued) != 0)
        return;
    char chunk[4096];
    while (queued > 0) {
        const ssize_t n = ::recv(
            fd_, chunk, std::min(sizeof chunk, static_cast<std::size_t>(queued)), MSG_DONTWAIT);
        if (n > 0)
            queued -= static_cast<int>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

void LocalConnection::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

}  // namespace zelvora
