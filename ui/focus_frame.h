// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

class QPainter;
class QStyleOption;

namespace zelvora {

// The frame round a button, check box or slider that has the keyboard focus, for a player
// working the window from the keyboard: two pixels of the window text colour, seen at a
// glance where the platform style only tints an edge. It shows once the keyboard is in use in
// the window (Qt's keyboard focus change, which ApplicationStyle sets at a key and clears at a
// click), so the window looks as it always did until then.
class FocusFrame {
public:
    static constexpr int Width = 2;

    static bool shows(const QStyleOption& option);
    // Draws it just inside around, if it shows.
    static void draw(QPainter* painter, const QStyleOption& option, const QRect& around);
};

}  // namespace zelvora
