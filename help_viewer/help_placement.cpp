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

// The parts of the game's window that the viewer keeps clear as long as it can. The window's
// layout is fixed and scales as a whole, so each part is found from the board.
struct Parts {
    QRect titleAndMenu;
    QRect board;
    // The status lines and the win at the bottom left: hits, wins, what the last draw paid.
    QRect statusLines;
    // Game 1's button and list, left of the board.
    QRect firstCard;
};

Parts partsOf(const GameWindowPlace& game)
{
    const QRect& frame = game.frame;
    const QRect& board = game.board;
    // The status lines end 41 of the board's 289 pixels right of its left edge.
    const int statusRight = board.x() + board.width() * 41 / 289;
    const int boardBottom = board.y() + board.height();
    return {
        QRect(QPoint(frame.x(), frame.y()), QPoint(frame.right(), board.y() - 1)),
        board,
        QRect(QPoint(frame.x(), boardBottom), QPoint(statusRight - 1, frame.bottom())),
        QRect(QPoint(frame.x(), board.y()), QPoint(board.x() - 1, boardBottom - 1)),
    };
}

// The largest rectangles of area that meet none of kept: every place a viewer could stand.
std::vector<QRect> freeRooms(const QRect& area, const std::vector<QRect>& kept)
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

    // No room beside the game: over part of it. The parts a player needs while reading,
    // most needed first, each given up only when no readable viewer keeps it clear.
    const Parts parts = partsOf(game);
    const std::vector<std::vector<QRect>> keptClear{
        {parts.titleAndMenu, parts.board, parts.statusLines, parts.firstCard},
        {parts.titleAndMenu, parts.board, parts.statusLines},
        {parts.titleAndMenu, parts.board},
        {parts.titleAndMenu, parts.statusLines},
        {parts.titleAndMenu},
    };
    for (const std::vector<QRect>& kept : keptClear) {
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
