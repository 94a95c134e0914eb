// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

#include "help/help_protocol.h"

namespace zelvora {

// Where the help viewer opens. Readability comes first: the viewer is never smaller than the
// readable size it asks for (unless the screen itself is), and never larger than the screen's
// available area. Beside the game's window where the screen has room for it; else over the
// game, keeping clear what the game asks to keep in sight, giving up the least needed first.
class HelpPlacement {
public:
    // The viewer's client geometry for a client of wanted size, readable down to readable,
    // whose frame adds frameMargins.
    static QRect place(QSize wanted, QSize readable, QMargins frameMargins,
                       const GameWindowPlace& game, const QRect& area);

    // The margins a frame adds round its client: the game's are the best guess for the
    // viewer's own until the window manager has framed it. None when they make no sense, or
    // leave no room for even the smallest viewer.
    static QMargins frameMargins(const QRect& frame, const QRect& client);

    // Of the screens' geometries, the one holding most of the game's frame; -1 when it lies
    // on none of them.
    static qsizetype screenOf(const QRect& gameFrame, const QList<QRect>& screens);

    // Borders and title bars larger than these are no frame.
    static constexpr int MaxFrameWidth = 80;
    static constexpr int MaxFrameHeight = 60;
};

}  // namespace zelvora
