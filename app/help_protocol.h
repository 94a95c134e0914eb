// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

namespace zelvora {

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

    // The user's private runtime directory: $XDG_RUNTIME_DIR when it is a directory owned by
    // this user with no access for others, else /tmp/zelvora-<uid>, created 0700 and checked
    // the same way. Empty when neither can be had.
    static QString runtimeDirectory();
    // The socket of the viewer that serves the game with process id gamePid.
    static QString socketPath(pid_t gamePid);
    // The user id of the process at the other end of a connected local socket.
    static std::optional<uid_t> peerUid(qintptr socketDescriptor);
    // Whether the other end of a connected socket has closed it (or it broke); never waits.
    static bool peerHasClosed(qintptr socketDescriptor);
};

}  // namespace zelvora
