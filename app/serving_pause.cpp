// SPDX-License-Identifier: MIT
#include "app/serving_pause.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace zelvora {

void ServingPause::wait(int ms)
{
    if (ms <= 0 || QCoreApplication::instance() == nullptr)
        return;
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    ServingPause pause;
    QCoreApplication::instance()->installEventFilter(&pause);
    // Started after the deadline, so when it fires the deadline has passed; it only wakes the
    // loop, which otherwise would wait for the next event of any kind.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    wake.start(ms);
    while (!deadline.hasExpired()) {
        if (!wake.isActive()) {
            // Only if a handler inside the pause stopped the timer (a nested event loop that
            // took its timeout), or the clock and the timer disagree by a fraction of a
            // millisecond: a waiting loop must never be left without a wake-up.
            const qint64 left = deadline.remainingTime();
            wake.start(static_cast<int>(std::clamp<qint64>(left, 1, ms)));
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents
                                        | QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::instance()->removeEventFilter(&pause);
    pause.release();
    // The input held back is still queued, but the wake-up that came with it was spent inside
    // the pause; without a new one the next event processing would not look at it.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

bool ServingPause::eventFilter(QObject* watched, QEvent* event)
{
    // A widget's repaint request, or a window's from the platform: held, so the screen changes
    // only when the window next processes its messages.
    if (event->type() == QEvent::UpdateRequest
        && (watched->isWidgetType() || watched->isWindowType())) {
        const auto held = std::find(heldRepaints_.begin(), heldRepaints_.end(), watched);
        if (held == heldRepaints_.end())
            heldRepaints_.emplace_back(watched);
        return true;
    }
    return false;
}

void ServingPause::release()
{
    for (const QPointer<QObject>& target : heldRepaints_) {
        if (target)
            QCoreApplication::postEvent(target, new QEvent(QEvent::UpdateRequest),
                                        Qt::LowEventPriority);
    }
    heldRepaints_.clear();
}

}  // namespace zelvora
