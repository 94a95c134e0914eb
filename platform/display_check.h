// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

namespace zelvora {

// Turns "no display to show a window on" into one clear line on stderr and a non-zero exit
// instead of Qt's abort, and keeps Qt's start-up complaints about the runtime directory off the
// terminal. prepare() runs before the application object is made, done() right after it.
class DisplayCheck {
public:
    static constexpr int ExitCode = 1;

    // Whether the environment names a display (or a platform plugin) at all.
    static bool displayConfigured(const QByteArray& platform, const QByteArray& x11Display,
                                  const QByteArray& waylandDisplay);
    // False, after printing the line, when no display is configured; otherwise arms the
    // handler that catches a display that cannot be opened.
    static bool prepare(const char* program);
    static void done();
    // The line printed, without its newline: with no display named, a hint to set one; with
    // one named that did not answer, what was named.
    static QByteArray message(const char* program, const QByteArray& platform,
                              const QByteArray& x11Display, const QByteArray& waylandDisplay);
    // The same for this process's environment.
    static QByteArray message(const char* program);
    // Whether the running application shows its windows through a Wayland compositor, which
    // places them itself and may hang the application as it stops.
    static bool onWayland();
};

}  // namespace zelvora
