// SPDX-License-Identifier: MIT
#include "help_placement.h"

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <vector>

namespace zelvora {

namespace {

enum class Side { Right, Left, Below, Above };
// Reading order: beside the game first, then under and over it.
constexpr std::array Sides{Side::Right, Side::Left, Side::Below, Side::Above};

// A frame of at most want beside obstacle on side, inside area; level with the game's window
// (its top for the sides, its left edge above and below) as far as the area allows. Nothing
// when there is no room at all.
std::optional<QRect> beside(const QRect& obstacle, Side side, QSize want, const QRect& game,
                            const QRect& area)
{
    const int areaRight = area.x() + area.width();
    const int areaBottom = area.y() + area.height();
    const int obstacleRight = obstacle.x() + obstacle.width();
    const int obstacleBottom = obstacle.y() + obstacle.height();
    int w = want.width();
    int h = want.height();
    int x = 0;
    int y = 0;
    switch (side) {
    case Side::Right:
    case Side::Left: {
        const int room = side == Side::Right ? areaRight - qMax(obstacleRight, area.x())
                                             : qMin(obstacle.x(), areaRight) - area.x();
        w = qMin(w, room);
        x = side == Side::Right ? areaRight - room : area.x() + room - w;
        y = qBound(area.y(), game.y(), areaBottom - h);
        break;
    }
    case Side::Below:
    case Side::Above: {
        const int room = side == Side::Below ? areaBottom - qMax(obstacleBottom, area.y())
                                             : qMin(obstacle.y(), areaBottom) - area.y();
        h = qMin(h, room);
        y = side == Side::Below ? areaBottom - room : area.y() + room - h;
        x = qBound(area.x(), game.x(), areaRight - w);
        break;
    }
    }
    if (w <= 0 || h <= 0)
        return std::nullopt;
    return QRect(x, y, w, h);
}

std::int64_t pixels(const QRect& rect)
{
    return rect.isEmpty() ? 0 : std::int64_t{rect.width()} * rect.height();
}

std::int64_t overlap(const QRect& a, const QRect& b)
{
    return pixels(a.intersected(b));
}

}  // namespace

QRect HelpPlacement::place(QSize wanted, QMargins frameMargins, const GameWindowPlace& game,
                           const QRect& area)
{
    const QSize want = wanted.grownBy(frameMargins).boundedTo(area.size());
    auto client = [&](const QRect& frame) { return frame.marginsRemoved(frameMargins); };
    auto atLeast = [](const QRect& frame, int width, int height) {
        return frame.width() >= width && frame.height() >= height;
    };

    for (const Side side : Sides) {
        const auto frame = beside(game.frame, side, want, game.frame, area);
        if (frame && atLeast(*frame, ReadableWidth, ReadableHeight))
            return client(*frame);
    }
    // Beside the game however small, or beside the board over part of the game. Never over
    // the title bar and menu, which lie above the board: a strip beside the board starts no
    // higher than the board.
    QRect underMenu = area;
    underMenu.setTop(qMax(area.top(), game.board.top()));
    const QSize wantUnderMenu = want.boundedTo(underMenu.size());
    std::vector<QRect> strips;
    for (const Side side : Sides) {
        if (const auto frame = beside(game.frame, side, want, game.frame, area))
            strips.push_back(*frame);
        if (side == Side::Above || underMenu.isEmpty())
            continue;
        if (const auto frame = beside(game.board, side, wantUnderMenu, game.frame, underMenu))
            strips.push_back(*frame);
    }
    const QRect* best = nullptr;
    std::int64_t bestCover = 0;
    for (const QRect& strip : strips) {
        const std::int64_t cover = overlap(strip, game.frame);
        if (atLeast(strip, SmallestWidth, SmallestHeight) && (!best || cover < bestCover)) {
            best = &strip;
            bestCover = cover;
        }
    }
    // A screen with little room around the board: the largest strip it has.
    if (!best) {
        for (const QRect& strip : strips) {
            if (atLeast(strip, TinyWidth, TinyHeight) && (!best || pixels(strip) > pixels(*best)))
                best = &strip;
        }
    }
    if (best)
        return client(*best);
    QRect frame(QPoint(), want);
    frame.moveCenter(area.center());
    return client(frame);
}

QMargins HelpPlacement::frameMargins(const QRect& frame, const QRect& client)
{
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    // A title bar and borders, not a window inside another one, nor one inside a vast frame.
    const bool sensible = margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0
        && margins.bottom() >= 0 && margins.left() + margins.right() <= TinyWidth / 2
        && margins.top() + margins.bottom() <= TinyHeight / 2;
    return sensible ? margins : QMargins();
}

qsizetype HelpPlacement::screenOf(const QRect& gameFrame, const QList<QRect>& screens)
{
    qsizetype best = -1;
    std::int64_t most = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const std::int64_t shared = overlap(gameFrame, screens[i]);
        if (shared > most) {
            best = i;
            most = shared;
        }
    }
    return best;
}

}  // namespace zelvora
