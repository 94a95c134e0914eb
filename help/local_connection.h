// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

namespace zelvora {

// One connected stream to a local (Unix domain) socket, made with the system's own calls so
// the game needs no networking library. Every wait ends at a deadline; nothing here raises
// SIGPIPE when the other end has gone.
class LocalConnection {
public:
    enum class Status { Done, Closed, TimedOut };

    LocalConnection() = default;
    ~LocalConnection();
    LocalConnection(const LocalConnection&) = delete;
    LocalConnection& operator=(const LocalConnection&) = delete;

    // Connects to the socket at path, waiting at most timeoutMs (signals included) for a busy
    // listener to accept; with 0 or less it does not wait. False when the path is too long for
    // a socket address, nothing listens there, or it did not accept in time.
    bool connectTo(const QString& path, int timeoutMs);
    // Whether a program listens at path: a connection there is taken or at least queued.
    // Never waits.
    static bool answersAt(const QString& path);
    bool isOpen() const { return fd_ >= 0; }
    // The connected descriptor, -1 when closed.
    int descriptor() const { return fd_; }

    // Sends all of data, or says why it could not before the deadline.
    Status writeAll(const QByteArray& data, const QDeadlineTimer& deadline);
    // Waits until something arrives and appends it to buffer. Closed when the other end has
    // closed the connection (the connection is then closed here too).
    Status readSome(QByteArray& buffer, const QDeadlineTimer& deadline);
    // Throws away whatever has already arrived, without waiting; what arrives meanwhile is
    // left for the next read, so the call ends however fast the peer writes.
    void discardPending();
    void close();

private:
    // Waits for events on the descriptor until the deadline; false when time ran out or the
    // wait itself failed.
    bool waitFor(short events, const QDeadlineTimer& deadline);

    int fd_ = -1;
};

}  // namespace zelvora
