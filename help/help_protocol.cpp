// SPDX-License-Identifier: MIT
#include "help/help_protocol.h"

#include <QtEndian>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

namespace zelvora {

namespace {

// Carries messages between the game and its help viewer as length-prefixed lists of strings, and
// settles where their socket lives and who is at its other end. encode and take are inverses: a
// frame is a 4-byte big-endian body size, then each field as its own 4-byte size and UTF-8 bytes.
// socketPath picks a private directory, viewerArguments puts the path and the game's process id on
// a command line, and optionValue reads such pairs back.
void appendCount(QByteArray& out, qsizetype count)
{
    char bytes[4];
    qToBigEndian(static_cast<std::uint32_t>(count), bytes);
    out.append(bytes, 4);
}

std::uint32_t readCount(const char* bytes)
{
    return qFromBigEndian<std::uint32_t>(bytes);
}

// Why a socket named name cannot live in dir, or nothing when it can: dir must be a directory
// (not a link) of this user's that no one else may enter and that this user may write.
std::optional<QString> unfitDirectory(const QByteArray& dir, const QByteArray& name)
{
    const QString shown = QString::fromLocal8Bit(dir);
    struct stat st {};
    // lstat does not follow a link, so a link to a directory fails the S_ISDIR test below.
    if (lstat(dir.constData(), &st) != 0)
        return shown + QStringLiteral(" cannot be used (") + QString::fromLocal8Bit(strerror(errno))
            + QLatin1Char(')');
    if (!S_ISDIR(st.st_mode))
        return shown + QStringLiteral(" is not a directory");
    if (st.st_uid != getuid())
        return shown + QStringLiteral(" belongs to another user");
    // Any group or other permission bit disqualifies the directory: 0700 passes, while 0750 leaves
    // 050 and is refused.
    if ((st.st_mode & 077) != 0)
        return shown + QStringLiteral(" is open to other users");
    if (access(dir.constData(), W_OK | X_OK) != 0)
        return shown + QStringLiteral(" is read-only");
    // A socket file takes an inode; a file system out of them refuses it as a read-only one
    // would, only later, when the viewer binds. Some file systems report no inode count at all.
    struct statvfs fs {};
    if (statvfs(dir.constData(), &fs) == 0 && fs.f_files > 0 && fs.f_favail == 0)
        return shown + QStringLiteral(" has no free inodes");
    // The 1 is for the slash, and >= keeps a byte for the closing NUL. With Linux's 108-byte
    // sun_path and a 17-byte name, a directory of 89 bytes fits and one of 90 does not.
    if (static_cast<std::size_t>(dir.size() + 1 + name.size()) >= sizeof(sockaddr_un::sun_path))
        return shown + QStringLiteral(" is too long a path for a socket");
    return std::nullopt;
}

}  // namespace

// The fields "open" and "a" make a body of 4 + 4 + 4 + 1 = 13 bytes and a frame of 17. An empty
// list makes four zero bytes, which take accepts as a frame without fields.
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

// Takes at most one frame from the front of buffer, so a caller repeats it until it reports
// Incomplete. Unless it returns Frame, both buffer and fields are left as they were.
HelpProtocol::Take HelpProtocol::take(QByteArray& buffer, QStringList& fields)
{
    if (buffer.size() < 4)
        return Take::Incomplete;
    const std::uint32_t bodySize = readCount(buffer.constData());
    // Refused as soon as the size is known, so an oversized count never has the caller gathering
    // bytes for it.
    if (bodySize > static_cast<std::uint32_t>(MaxFrameBytes))
        return Take::Malformed;
    const qsizetype total = 4 + static_cast<qsizetype>(bodySize);
    if (buffer.size() < total)
        return Take::Incomplete;

    QStringList parsed;
    qsizetype at = 4;
    while (at < total) {
        // One to three bytes left over cannot hold a field's size, so the body does not divide
        // into whole fields.
        if (total - at < 4 || parsed.size() >= MaxFields)
            return Take::Malformed;
        const std::uint32_t fieldSize = readCount(buffer.constData() + at);
        at += 4;
        // Compared with what remains of this frame, not of the buffer, so a field cannot reach
        // into the next frame. In a 6-byte body, a field claiming 5 bytes has only 2 left and is
        // malformed.
        if (fieldSize > static_cast<std::uint32_t>(total - at))
            return Take::Malformed;
        const auto size = static_cast<qsizetype>(fieldSize);
        parsed.append(QString::fromUtf8(buffer.constData() + at, size));
        at += size;
    }
    // Bytes after this frame belong to the next one and stay in the buffer.
    buffer.remove(0, total);
    fields = parsed;
    return Take::Frame;
}

QString HelpProtocol::rectField(const QRect& rect)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

std::optional<QRect> HelpProtocol::rectFromField(const QString& field)
{
    // These bounds keep x + width and y + height far inside int: at most 1,100,000.
    constexpr int MostEdge = 1000000;
    constexpr int MostSide = 100000;
    const QStringList parts = field.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int figures[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        figures[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const auto [x, y, w, h] = figures;
    const auto within = [](int value, int low, int high) { return value >= low && value <= high; };
    // Sides start at 1, so an empty rectangle is refused as well.
    if (!within(x, -MostEdge, MostEdge) || !within(y, -MostEdge, MostEdge)
        || !within(w, 1, MostSide) || !within(h, 1, MostSide))
        return std::nullopt;
    return QRect(x, y, w, h);
}

QStringList HelpProtocol::viewerArguments(const QString& socketPath, pid_t gamePid)
{
    return {QLatin1String(SocketOption), socketPath, QLatin1String(GameOption),
            QString::number(gamePid)};
}

// The list must start with an option name, not the program's own name, since names are looked for
// at even places. The first match wins; a missing name, or a last one without a value, gives an
// empty string.
QString HelpProtocol::optionValue(const QStringList& arguments, const char* name)
{
    // Names stand only where a name is due, so a value that reads like one is still a value.
    for (qsizetype at = 0; at + 1 < arguments.size(); at += 2)
        if (arguments[at] == QLatin1String(name))
            return arguments[at + 1];
    return {};
}

QString HelpProtocol::socketPath(pid_t gamePid, QString* problem)
{
    const QByteArray name = "zelvora-help-" + QByteArray::number(gamePid);
    QStringList problems;
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (xdg.isEmpty() || !xdg.startsWith('/'))
        problems << QStringLiteral("$XDG_RUNTIME_DIR is not set to a directory");
    else if (const auto unfit = unfitDirectory(xdg, name))
        problems << *unfit;
    else
        return QString::fromLocal8Bit(xdg + '/' + name);
    // $TMPDIR as it is written: Qt's tempPath() is empty for a missing directory.
    QByteArray temp = qgetenv("TMPDIR");
    if (!temp.startsWith('/'))
        temp = "/tmp";
    // For user 1000 and game process 4321 without $TMPDIR, the socket becomes
    // /tmp/zelvora-1000/zelvora-help-4321.
    const QByteArray fallback =
        temp + "/zelvora-" + QByteArray::number(static_cast<qulonglong>(getuid()));
    // Someone else may have made it first: it is used only if it is ours and private.
    if (mkdir(fallback.constData(), 0700) != 0 && errno != EEXIST) {
        problems << QString::fromLocal8Bit(fallback) + QStringLiteral(" cannot be made (")
                + QString::fromLocal8Bit(strerror(errno)) + QLatin1Char(')');
    } else if (const auto unfit = unfitDirectory(fallback, name)) {
        problems << *unfit;
    } else {
        return QString::fromLocal8Bit(fallback + '/' + name);
    }
    // Reached only when both places failed, so the message gives both reasons; on success *problem
    // is not touched.
    if (problem)
        *problem = QStringLiteral("no private directory for the help viewer's socket: ")
            + problems.join(QStringLiteral("; "));
    return {};
}

std::optional<uid_t> HelpProtocol::peerUid(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return std::nullopt;
    // The kernel fills in these credentials, so the user id does not rest on anything the peer
    // sends.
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
    // The zero timeout makes this a look at the present state that never waits.
    pollfd probe{fd, POLLIN | POLLRDHUP, 0};
    if (poll(&probe, 1, 0) < 0)
        return true;
    // POLLRDHUP is reported even while data is still unread, so true does not mean that everything
    // has been received.
    if (probe.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL))
        return true;
    if (probe.revents & POLLIN) {
        char byte = 0;
        // A readable socket that yields 0 bytes is at its end. Peeking leaves a real byte in place
        // for the next reader.
        return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }
    return false;
}

}  // namespace zelvora
