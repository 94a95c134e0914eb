// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

namespace zelvora {

// A pause of the window's thread that keeps the program answering. A screen reader asks the
// window for names and states over D-Bus and waits for the answers, so a thread that slept
// would freeze it for the whole desktop; here accessibility requests, posted events, timers
// and sockets are served while the pause lasts. The player's input (keys, pointer, a close
// request from the window manager) is left queued by Qt and handled at the next full event
// processing, and so are the window's own repaints: what a handler changed before the pause
// shows at the next processing, as it would after a plain sleep.
class ServingPause : public QObject {
public:
    // Returns once ms milliseconds have passed; at once for ms <= 0. Needs the application
    // object; a pause inside a pause (from a handler that ran in it) is a pause of its own.
    static void wait(int ms);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ServingPause() = default;
    // Hands the held repaints back to the event queue.
    void release();

    std::vector<QPointer<QObject>> heldRepaints_;
};

}  // namespace zelvora
