// SPDX-License-Identifier: MIT
#include "help_viewer/help_placement.h"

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

// The largest rectangles of area that meet none of kept: every place a viewer could stand.
std::vector<QRect> freeRooms(const QRect& area, const QList<QRect>& kept)
{
    std::vector<QRect> rooms{area};
    for (const QRect& part : kept) {
        if (part.isEmpty())
            continue;
        std::vector<QRect> next;
        for (const QRect& room : rooms) {
            if (!room.intersects(part)) {
                next.push_back(room);
                continue;
            }
            // What is left of the room on each side of the part.
            if (part.left() > room.left())
                next.emplace_back(QPoint(room.left(), room.top()),
                                  QPoint(part.left() - 1, room.bottom()));
            if (part.right() < room.right())
                next.emplace_back(QPoint(part.right() + 1, room.top()),
                                  QPoint(room.right(), room.bottom()));
            if (part.top() > room.top())
                next.emplace_back(QPoint(room.left(), room.top()),
                                  QPoint(room.right(), part.top() - 1));
            if (part.bottom() < room.bottom())
                next.emplace_back(QPoint(room.left(), part.bottom() + 1),
                                  QPoint(room.right(), room.bottom()));
        }
        // Only the largest: a room inside another is no other place.
        rooms.clear();
        for (std::size_t i = 0; i < next.size(); ++i) {
            bool inside = false;
            for (std::size_t j = 0; j < next.size() && !inside; ++j)
                inside = j != i && next[j].contains(next[i]) && (next[j] != next[i] || j < i);
            if (!inside)
                rooms.push_back(next[i]);
        }
    }
    return rooms;
}

// A frame of at most want in room, where it covers least of the game: level with the game
// where that costs nothing, else against one of the room's edges.
QRect inRoom(const QRect& room, QSize want, const QRect& game)
{
    const QSize size = want.boundedTo(room.size());
    const int lastX = room.x() + room.width() - size.width();
    const int lastY = room.y() + room.height() - size.height();
    const int xs[] = {qBound(room.x(), game.x(), lastX), room.x(), lastX};
    const int ys[] = {qBound(room.y(), game.y(), lastY), room.y(), lastY};
    QRect best;
    std::int64_t bestCover = 0;
    for (const int y : ys) {
        for (const int x : xs) {
            const QRect frame(QPoint(x, y), size);
            const std::int64_t cover = overlap(frame, game);
            if (best.isNull() || cover < bestCover) {
                best = frame;
                bestCover = cover;
            }
        }
    }
    return best;
}

}  // namespace

QRect HelpPlacement::place(QSize wanted, QSize readable, QMargins frameMargins,
                           const GameWindowPlace& game, const QRect& area)
{
    const QSize want = wanted.grownBy(frameMargins).boundedTo(area.size());
    // As readable as the screen allows: a screen narrower than a page is all there is.
    const QSize need = readable.grownBy(frameMargins).boundedTo(want);
    auto client = [&](const QRect& frame) { return frame.marginsRemoved(frameMargins); };
    auto fits = [&](const QRect& frame) {
        return frame.width() >= need.width() && frame.height() >= need.height();
    };

    for (const Side side : Sides) {
        const auto frame = beside(game.frame, side, want, game.frame, area);
        if (frame && fits(*frame))
            return client(*frame);
    }

    // No room beside the game: over part of it. What the game asks to keep in sight, the
    // first always, with its title bar; of the others as much as a readable viewer leaves
    // clear, a more needed part before all the less needed ones together.
    QList<QRect> parts = game.keepClear;
    const QRect titleBar(game.frame.topLeft(), QPoint(game.frame.right(), game.client.top() - 1));
    if (parts.isEmpty())
        parts << titleBar;
    else if (!titleBar.isEmpty())
        parts[0] = parts[0].united(titleBar);
    const qsizetype others = qMin<qsizetype>(parts.size() - 1, 16);
    // Bit i of a choice keeps parts[others - i]: counting down tries them in that order.
    for (std::uint32_t choice = (1u << others); choice-- > 0;) {
        QList<QRect> kept{parts[0]};
        for (qsizetype i = 0; i < others; ++i)
            if (choice & (1u << (others - 1 - i)))
                kept << parts[i + 1];
        std::optional<QRect> best;
        std::int64_t bestCover = 0;
        for (const QRect& room : freeRooms(area, kept)) {
            const QRect frame = inRoom(room, want, game.frame);
            if (!fits(frame))
                continue;
            // The largest viewer, then the one covering least of the game.
            const std::int64_t cover = overlap(frame, game.frame);
            if (!best || pixels(frame) > pixels(*best)
                || (pixels(frame) == pixels(*best) && cover < bestCover)) {
                best = frame;
                bestCover = cover;
            }
        }
        if (best)
            return client(*best);
    }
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
        && margins.bottom() >= 0 && margins.left() + margins.right() <= MaxFrameWidth
        && margins.top() + margins.bottom() <= MaxFrameHeight;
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
