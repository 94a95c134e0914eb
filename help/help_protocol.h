// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

namespace zelvora {

// Where the game's window is on the screen, as the game tells its viewer, in the screen's
// device-independent pixels.
struct GameWindowPlace {
    // The window with its title bar and borders.
    QRect frame;
    // The window's own area inside them.
    QRect client;
    // The numbers: what the player reads help about, so help must not hide it.
    QRect board;

    friend bool operator==(const GameWindowPlace&, const GameWindowPlace&) = default;
};

// How the game and its help viewer meet and talk. A message is a list of text fields; on the
// wire it is a 32-bit big-endian byte count followed by that many bytes, each field again
// prefixed by its own byte count. Nothing in a field (blanks, newlines, quotes) can end it
// early, so no file name can split one request into two.
class HelpProtocol {
public:
    // Requests: verb, current help file, then the verb's own argument if it has one.
    static constexpr const char* Contents = "contents";
    static constexpr const char* Command = "command";
    static constexpr const char* Context = "context";
    static constexpr const char* Quit = "quit";
    // Where the game's window is, before a request that may open the viewer: its frame, its
    // client area and its board, each a rectField.
    static constexpr const char* Place = "place";
    // Answers: one field.
    static constexpr const char* Ok = "ok";
    static constexpr const char* Failed = "failed";

    // Far above any real request; a larger count is a broken or hostile peer.
    static constexpr qsizetype MaxFrameBytes = 64 * 1024;
    static constexpr int MaxFields = 8;

    enum class Take { Incomplete, Frame, Malformed };

    static QByteArray encode(const QStringList& fields);
    // Removes one whole message from the front of buffer into fields when one is there.
    static Take take(QByteArray& buffer, QStringList& fields);

    // A rectangle as a field, "x,y,width,height"; read back only when every figure is a whole
    // number of sane size (an edge within a million pixels, a side of 1 to 100,000).
    static QString rectField(const QRect& rect);
    static std::optional<QRect> rectFromField(const QString& field);

    // The game works the socket's path out once and starts the viewer with these arguments:
    // where to listen, and the game's process id, so that a viewer whose game has gone, even
    // before the viewer came up, ends. Further options are further "--name value" pairs.
    static constexpr const char* SocketOption = "--socket";
    static constexpr const char* GameOption = "--game";
    static QStringList viewerArguments(const QString& socketPath, pid_t gamePid);
    // The value of the "name value" pair named name in a viewer's arguments, empty when there
    // is none.
    static QString optionValue(const QStringList& arguments, const char* name);

    // Where the viewer serving the game with process id gamePid listens: in $XDG_RUNTIME_DIR
    // when that is a directory of this user's, closed to others, writable and short enough for
    // a socket address; else in $TMPDIR (or /tmp)/zelvora-<uid>, made 0700 and checked the same
    // way. Empty, with problem saying why, when neither will do.
    static QString socketPath(pid_t gamePid, QString* problem = nullptr);
    // The user id of the process at the other end of a connected local socket.
    static std::optional<uid_t> peerUid(qintptr socketDescriptor);
    // Whether the other end of a connected socket has closed it (or it broke); never waits.
    static bool peerHasClosed(qintptr socketDescriptor);
};

}  // namespace zelvora
