// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QMargins>

#include <optional>

class QWidget;

namespace zelvora {

// The frame the window manager has put around a top-level window: the width of its borders
// and title bar on each side, in the window's own (device-independent) pixels. On X11 it is
// read from the window's _NET_FRAME_EXTENTS each time, since Qt keeps the frame it worked out
// while the manager was still reparenting until the window is configured again. Nothing while
// the window has no frame yet (or never gets one).
class FrameExtents {
public:
    static std::optional<QMargins> of(const QWidget& window);
    // Whether a native event of the window (as QWidget::nativeEvent gets it) may come with a
    // new frame: the manager reparenting, mapping, configuring the window or setting its
    // properties. Input and paint events never do.
    static bool mayHaveChanged(const QByteArray& eventType, const void* message);
};

}  // namespace zelvora
