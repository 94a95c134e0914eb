// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <array>

namespace zelvora {

// Which of Qt's platform plugins a program asks for, and the arguments that its application
// object is made with (the program's name and nothing of its own command line).
//
// A fixed-size window that is centred, offers no maximise, keeps its message boxes over it and
// its help window beside it needs a window system that lets a client place its windows and
// read their frames: X11 does, and GNOME's Wayland does not (Qt would take its Wayland plugin
// on any Wayland session). So on a Wayland session that has XWayland (DISPLAY is set) the
// programs run through X11, unless the player named a platform in QT_QPA_PLATFORM; should
// XWayland not answer they fall back to Wayland.
class PlatformChoice {
public:
    // The plugins to try, in order, as Qt's -platform option takes them; empty for Qt's own
    // choice.
    static QByteArray preferred(const QByteArray& platform, const QByteArray& x11Display,
                                const QByteArray& waylandDisplay, const QByteArray& sessionType);
    // The same from this process's environment.
    static QByteArray preferred();

    // Reads the environment; program is argv[0], kept as the application's own.
    explicit PlatformChoice(char* program);
    PlatformChoice(const PlatformChoice&) = delete;
    PlatformChoice& operator=(const PlatformChoice&) = delete;

    // For the application object, which keeps references to both for its whole life.
    int& argc() { return argc_; }
    char** argv() { return argv_.data(); }

private:
    QByteArray option_ = "-platform";
    QByteArray plugins_;
    int argc_ = 1;
    std::array<char*, 4> argv_{};
};

}  // namespace zelvora
