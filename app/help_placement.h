// SPDX-License-Identifier: MIT
#pragma once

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

    // The game's own frame margins, which the viewer's window will have too under the same
    // window manager; none when the figures make no sense.
    static QMargins frameMarginsOf(const GameWindowPlace& game);
};

}  // namespace zelvora
