// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

class QWidget;

namespace zelvora {

// Keeps a fixed-size top-level window whole and at its own size, whatever the window manager or
// compositor does: a maximised or full-screen state, asked for by anyone, is answered by asking
// for the normal state again, once; a manager that refuses leaves the window as it is.
//
// Wayland needs more. Qt's own title bar there offers maximise to every window, and a compositor
// that grants it expects the next frame at exactly the maximised size: Qt acknowledges that
// state but keeps the window at its fixed size, and the compositor drops the client. So from
// the moment a maximise is asked for until the compositor has put the window back, the guard
// lets the platform window take the size it is given (the content keeps its own); then it pins
// the window again. A compositor that never answers is taken to have refused after
// RefusalTimeoutMs.
class FixedSizeGuard : public QObject {
public:
    static constexpr int RefusalTimeoutMs = 10000;

    // What the platform window does while a maximise is granted.
    enum class WhileMaximised {
        KeepsItsSize,  // the window system lets a window stay smaller (X11)
        TakesTheSize,  // the window system holds the window to the maximised size (Wayland)
    };

    // Guards window, a top-level widget, for its whole life; the guard is its child.
    static FixedSizeGuard* install(QWidget* window);
    static FixedSizeGuard* install(QWidget* window, WhileMaximised policy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FixedSizeGuard(QWidget* window, WhileMaximised policy);

    void attach();
    // Every change of the platform window's state, asked for or granted.
    void stateChanged(Qt::WindowState state);
    // What the window system reports it has done.
    void stateGranted(Qt::WindowStates states);
    void askForNormalState();
    void release();
    void pin();

    QWidget* window_;
    WhileMaximised policy_;
    QPointer<QWindow> handle_;
    // A child, named "refusal", so that a test can run the wait out at once.
    QTimer* refusal_;
    bool released_ = false;
    // The window system has granted a maximised or full-screen state and not taken it back.
    bool granted_ = false;
    // The normal state has been asked back since.
    bool asked_ = false;
    bool askQueued_ = false;
};

}  // namespace zelvora
