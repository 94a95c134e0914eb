// SPDX-License-Identifier: MIT
#include "help_protocol.h"

#include <QtEndian>

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvora {

namespace {

// Used for the body's count and for each field's: 6 is written as the bytes 00 00 00 06.
void appendCount(QByteArray& out, qsizetype count)
{
    char bytes[4];
    qToBigEndian(static_cast<std::uint32_t>(count), bytes);
    out.append(bytes, 4);
}

// The caller must have checked that four bytes are there; they may start at any offset, aligned or
// not.
std::uint32_t readCount(const char* bytes)
{
    return qFromBigEndian<std::uint32_t>(bytes);
}

// A directory that only this user can enter and that is not a symbolic link.
bool isPrivateDirectory(const QByteArray& path)
{
    struct stat st {};
    // lstat describes a link itself, so a link to a directory fails the S_ISDIR test below.
    if (lstat(path.constData(), &st) != 0)
        return false;
    // The mask covers all permission bits of group and others: 0700 passes, 0750 leaves 050 and is
    // refused.
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

// Counts are in UTF-8 bytes, not characters. The single field "ok" gives a body of 4 + 2 = 6 bytes
// and a frame of 10.
QByteArray HelpProtocol::encode(const QStringList& fields)
{
    QByteArray body;
    for (const QString& field : fields) {
        const QByteArray utf8 = field.toUtf8();
        appendCount(body, utf8.size());
        body.append(utf8);
    }
    QByteArray frame;
    appendCount(frame, body.size());
    frame.append(body);
    return frame;
}

// Unless the result is Frame, buffer and fields stay untouched, so after Incomplete the caller can
// append more bytes and call again.
HelpProtocol::Take HelpProtocol::take(QByteArray& buffer, QStringList& fields)
{
    if (buffer.size() < 4)
        return Take::Incomplete;
    const std::uint32_t bodySize = readCount(buffer.constData());
    // Tested before the body has arrived, so an oversized count is rejected at once instead of
    // being waited for.
    if (bodySize > static_cast<std::uint32_t>(MaxFrameBytes))
        return Take::Malformed;
    const qsizetype total = 4 + static_cast<qsizetype>(bodySize);
    if (buffer.size() < total)
        return Take::Incomplete;

    QStringList parsed;
    qsizetype at = 4;
    while (at < total) {
        if (total - at < 4 || parsed.size() >= MaxFields)
            return Take::Malformed;
        const std::uint32_t fieldSize = readCount(buffer.constData() + at);
        at += 4;
        // Keeps a field inside its own frame: with total 10 and at 8, a count of 3 exceeds the 2
        // bytes left.
        if (fieldSize > static_cast<std::uint32_t>(total - at))
            return Take::Malformed;
        const auto size = static_cast<qsizetype>(fieldSize);
        parsed.append(QString::fromUtf8(buffer.constData() + at, size));
        at += size;
    }
    buffer.remove(0, total);
    fields = parsed;
    return Take::Frame;
}

QString HelpProtocol::runtimeDirectory()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && xdg.startsWith('/') && isPrivateDirectory(xdg))
        return QString::fromLocal8Bit(xdg);

    const QByteArray fallback =
        "/tmp/zelvora-" + QByteArray::number(static_cast<qulonglong>(getuid()));
    if (mkdir(fallback.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Someone else may have made it first: it is used only if it is ours and private.
    return isPrivateDirectory(fallback) ? QString::fromLocal8Bit(fallback) : QString();
}

QString HelpProtocol::socketPath(pid_t gamePid)
{
    const QString dir = runtimeDirectory();
    if (dir.isEmpty())
        return {};
    return dir + QStringLiteral("/zelvora-help-") + QString::number(gamePid);
}

std::optional<uid_t> HelpProtocol::peerUid(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return std::nullopt;
    // The kernel supplies these credentials, so nothing the peer writes to the socket affects
    // them.
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0
        || length != sizeof cred)
        return std::nullopt;
    return cred.uid;
}

bool HelpProtocol::peerHasClosed(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return true;
    const int fd = static_cast<int>(socketDescriptor);
    pollfd probe{fd, POLLIN | POLLRDHUP, 0};
    if (poll(&probe, 1, 0) < 0)
        return true;
    if (probe.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL))
        return true;
    if (probe.revents & POLLIN) {
        char byte = 0;
        // Readable means data or end of stream. MSG_PEEK leaves data for the real reader, and only
        // a result of 0 means closed.
        return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }
    return false;
}

}  // namespace zelvora
