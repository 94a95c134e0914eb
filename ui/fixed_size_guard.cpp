// SPDX-License-Identifier: MIT
#include "ui/fixed_size_guard.h"

#include <QEvent>
#include <QWidget>

#include "platform/display_check.h"

namespace zelvora {

namespace {

constexpr Qt::WindowStates Unpinned = Qt::WindowMaximized | Qt::WindowFullScreen;

}  // namespace

FixedSizeGuard* FixedSizeGuard::install(QWidget* window)
{
    const bool wayland = DisplayCheck::onWayland();
    return install(window, wayland ? WhileMaximised::TakesTheSize : WhileMaximised::KeepsItsSize);
}

FixedSizeGuard* FixedSizeGuard::install(QWidget* window, WhileMaximised policy)
{
    return new FixedSizeGuard(window, policy);
}

FixedSizeGuard::FixedSizeGuard(QWidget* window, WhileMaximised policy)
    : QObject(window), window_(window), policy_(policy), refusal_(new QTimer(this))
{
    refusal_->setObjectName(QStringLiteral("refusal"));
    refusal_->setSingleShot(true);
    refusal_->setInterval(RefusalTimeoutMs);
    connect(refusal_, &QTimer::timeout, this, [this] {
        if (!granted_)
            pin();
    });
    window_->installEventFilter(this);
    attach();
}

void FixedSizeGuard::attach()
{
    QWindow* handle = window_->windowHandle();
    if (!handle || handle == handle_)
        return;
    handle_ = handle;
    handle->installEventFilter(this);
    connect(handle, &QWindow::windowStateChanged, this, &FixedSizeGuard::stateChanged);
}

bool FixedSizeGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        // The platform window exists from the first show on, and again after a re-creation.
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            attach();
    } else if (watched == handle_ && event->type() == QEvent::WindowStateChange
               && event->spontaneous()) {
        stateGranted(handle_->windowStates());
    }
    return QObject::eventFilter(watched, event);
}

void FixedSizeGuard::stateChanged(Qt::WindowState state)
{
    if (state != Qt::WindowMaximized && state != Qt::WindowFullScreen)
        return;
    // A full-screen surface may be smaller than the screen; a maximised one may not.
    if (state == Qt::WindowMaximized && policy_ == WhileMaximised::TakesTheSize)
        release();
    askForNormalState();
}

void FixedSizeGuard::stateGranted(Qt::WindowStates states)
{
    if (states & Unpinned) {
        granted_ = true;
        askForNormalState();
        return;
    }
    asked_ = false;
    if (granted_) {
        granted_ = false;
        pin();
    }
}

void FixedSizeGuard::askForNormalState()
{
    // Once asked, a manager that answers with the same state again has refused: asking on
    // would only make the two of them trade requests for ever.
    if (askQueued_ || asked_)
        return;
    askQueued_ = true;
    // After the change in hand has been handled through: a request made inside it would be
    // measured against the state the window system has not granted yet.
    QMetaObject::invokeMethod(
        this,
        [this] {
            askQueued_ = false;
            if (!handle_ || !(handle_->windowStates() & Unpinned))
                return;
            // Only a state the window system has granted is asked back from it; before that
            // the request just sets Qt's own idea of the state straight again.
            asked_ = granted_;
            handle_->setWindowStates(handle_->windowStates() & ~Unpinned);
        },
        Qt::QueuedConnection);
}

void FixedSizeGuard::release()
{
    if (!handle_)
        return;
    if (!released_) {
        released_ = true;
        handle_->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }
    refusal_->start();
}

void FixedSizeGuard::pin()
{
    refusal_->stop();
    if (!released_ || !handle_)
        return;
    released_ = false;
    const QSize fixed = window_->maximumSize();
    handle_->setMaximumSize(fixed);
    if (window_->minimumSize() == fixed && window_->size() != fixed)
        window_->resize(fixed);
}

}  // namespace zelvora
