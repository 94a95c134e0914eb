// SPDX-License-Identifier: MIT
#include "platform/platform_choice.h"

#include <QtGlobal>

namespace zelvora {

QByteArray PlatformChoice::preferred(const QByteArray& platform, const QByteArray& x11Display,
                                     const QByteArray& waylandDisplay,
                                     const QByteArray& sessionType)
{
    // The player's own choice stands, whatever it is.
    if (!platform.isEmpty())
        return {};
    const bool waylandSession = !waylandDisplay.isEmpty() || sessionType == "wayland";
    // Without XWayland, or on X11 alone, Qt chooses as it would anyway.
    if (!waylandSession || x11Display.isEmpty())
        return {};
    return "xcb;wayland";
}

QByteArray PlatformChoice::preferred()
{
    return preferred(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"),
                     qgetenv("XDG_SESSION_TYPE"));
}

PlatformChoice::PlatformChoice(char* program) : plugins_(preferred())
{
    argv_[0] = program;
    if (!plugins_.isEmpty()) {
        argv_[1] = option_.data();
        argv_[2] = plugins_.data();
        argc_ = 3;
    }
}

}  // namespace zelvora
