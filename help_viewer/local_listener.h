// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

#include <sys/types.h>

class QSocketNotifier;

namespace zelvora {

// The listening end of a local (Unix domain) socket, made with the system's own calls because
// Qt's QLocalServer stops listening for good the first time an accept fails, as it does when
// the process has no descriptor left.
class LocalListener : public QObject {
    Q_OBJECT

public:
    static constexpr int MaxAcceptsPerWake = 64;
    // With no spare descriptor either, the waiting connection cannot even be taken to be
    // closed: the listener stops looking for this long rather than being woken for it in a
    // busy loop.
    static constexpr int PauseWhenStuckMs = 100;

    explicit LocalListener(QObject* parent = nullptr);
    ~LocalListener() override;

    // Listens at path with a socket file only this user may use, replacing a socket left there
    // by a process that died; one that a program still answers at is left alone. False, with
    // the reason in error, when it cannot. The socket file is removed by close(), and also when
    // the process ends by exit() or by a signal that ends it.
    bool listen(const QString& path, QString* error);
    // Whether the last listen() failed because a program answers at the path.
    bool inUse() const { return inUse_; }
    // Stops listening and removes the socket file if it is still the one made here.
    void close();

signals:
    // A new connection, whose descriptor now belongs to the receiver.
    void accepted(int descriptor);
    // A connection waits but no descriptor is free: a receiver should close one it holds.
    // When none is freed, the waiting connection is taken and closed at once.
    void descriptorsRunOut();

private:
    void acceptPending();
    void pauseListening();

    QString path_;
    int fd_ = -1;
    // Kept open to be given up for a moment when descriptors run out.
    int spare_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool inUse_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace zelvora
