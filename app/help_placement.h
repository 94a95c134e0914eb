// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

namespace zelvora {

// Where the game's window is on the screen, as the game tells its viewer, in the screen's
// device-independent pixels.
struct GameWindowPlace {
    // The window with its title bar and borders.
    QRect frame;
    // The window's own area inside them.
    QRect client;
    // The numbers: what the player reads help about, so help must not hide it.
    QRect board;

    friend bool operator==(const GameWindowPlace&, const GameWindowPlace&) = default;
};

// Where the help viewer opens: beside the game's window where the screen has room for a
// readable viewer; else in the strip beside the game or beside the board that covers least of
// the game's window; else in the largest such strip; and only on a screen too small for any,
// in the middle of it. Always inside the screen's available area, never larger than wanted.
class HelpPlacement {
public:
    // A viewer beside the game is narrowed to the room there, down to this frame.
    static constexpr int ReadableWidth = 480;
    static constexpr int ReadableHeight = 360;
    // Beside the board, over part of the game's window, the viewer may be smaller still.
    static constexpr int SmallestWidth = 320;
    static constexpr int SmallestHeight = 240;
    // A screen with no room for that: the largest strip beside the board, down to this.
    static constexpr int TinyWidth = 160;
    static constexpr int TinyHeight = 120;

    // The viewer's client geometry for a client of wanted size whose frame adds frameMargins.
    static QRect place(QSize wanted, QMargins frameMargins, const GameWindowPlace& game,
                       const QRect& area);

    // The margins a frame adds round its client: the game's are the best guess for the
    // viewer's own until the window manager has framed it. None when they make no sense, or
    // leave no room for even the smallest viewer.
    static QMargins frameMargins(const QRect& frame, const QRect& client);

    // Of the screens' geometries, the one holding most of the game's frame; -1 when it lies
    // on none of them.
    static qsizetype screenOf(const QRect& gameFrame, const QList<QRect>& screens);
};

}  // namespace zelvora
