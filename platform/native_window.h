// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QWidget>

namespace zelvora {

// What the window system tells a program of its own native windows.
class NativeWindow {
public:
    // Whether a native event (as QWidget::nativeEvent gets it) says that the native window
    // window has been destroyed, as another program may do to it ("xdotool windowclose", a
    // task manager's Kill). Qt itself does not notice and goes on taking it for shown.
    static bool destroyedBy(const QByteArray& eventType, const void* message, WId window);
};

}  // namespace zelvora
