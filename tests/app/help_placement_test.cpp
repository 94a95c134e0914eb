// SPDX-License-Identifier: MIT
// Where the help viewer opens, worked out from the game's window and the screen: beside the
// game where there is room, never over the board, always on the screen.
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

#include "help_placement.h"
#include "help_protocol.h"

QT_BEGIN_NAMESPACE
void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}
QT_END_NAMESPACE

namespace zelvora {
namespace {

// A title bar of 22 pixels and borders of 3, as a window manager might draw them.
const QMargins Frame(3, 22, 3, 3);
const QSize Wanted(820, 600);

// The game's window with its frame's top-left at left, top: a 573 by 375 client under a
// 22-pixel menu bar, the board 136 pixels in from the client's left edge, under the menu.
GameWindowPlace gameAt(int left, int top)
{
    const QRect client(left + Frame.left(), top + Frame.top(), 573, 22 + 375);
    return {client.marginsAdded(Frame), client, QRect(client.x() + 136, client.y() + 22, 289, 257)};
}

GameWindowPlace centredOn(const QRect& area)
{
    const GameWindowPlace game = gameAt(0, 0);
    const QPoint shift = area.center() - game.frame.center();
    return gameAt(shift.x(), shift.y());
}

struct PlacementCase {
    const char* what;
    QRect area;
    GameWindowPlace game;
    // The viewer's frame.
    QRect expected;
};

TEST(HelpPlacement, OpensBesideTheGameElseBesideTheBoardCoveringTheLeastOfTheGame)
{
    const QRect fullHd(0, 0, 1920, 1080);
    const PlacementCase cases[] = {
        // 671 pixels right of a centred game: narrowed to them.
        {"full HD, the game centred", fullHd, centredOn(fullHd), QRect(1249, 329, 671, 625)},
        {"full HD, the game at the right edge", fullHd, gameAt(1341, 100),
         QRect(515, 100, 826, 625)},
        // Level with the game as far as the screen allows.
        {"full HD, the game in the bottom left corner", fullHd, gameAt(0, 658),
         QRect(579, 455, 826, 625)},
        {"full HD, the game at the very top", fullHd, gameAt(500, 0), QRect(1079, 0, 826, 625)},
        // Less than a readable width beside the game, but room enough to cover none of it.
        {"1366 by 768", QRect(0, 0, 1366, 768), centredOn(QRect(0, 0, 1366, 768)),
         QRect(972, 143, 394, 625)},
        {"1280 by 1024", QRect(0, 0, 1280, 1024), centredOn(QRect(0, 0, 1280, 1024)),
         QRect(929, 301, 351, 625)},
        // Not even that: the strip left of the board covers the least of the game (the first
        // card's column), from the board's top down; higher, or above the board, it would
        // hide the menu.
        {"1024 by 768", QRect(0, 0, 1024, 768), centredOn(QRect(0, 0, 1024, 768)),
         QRect(0, 217, 361, 551)},
        // Moved to the top, the game leaves room enough below it.
        {"1024 by 768, the game at the top", QRect(0, 0, 1024, 768), gameAt(222, 0),
         QRect(198, 422, 826, 346)},
        // A second screen right of the first, its panel along the top.
        {"a second screen with a panel", QRect(1920, 30, 1280, 994), gameAt(1920 + 100, 30 + 100),
         QRect(2599, 130, 601, 625)},
        // Too little room anywhere for a readable viewer: the largest strip, under the board.
        {"800 by 600", QRect(0, 0, 800, 600), centredOn(QRect(0, 0, 800, 600)),
         QRect(0, 390, 800, 210)},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect client = HelpPlacement::place(Wanted, Frame, c.game, c.area);
        const QRect frame = client.marginsAdded(Frame);
        EXPECT_EQ(frame, c.expected);
        EXPECT_TRUE(c.area.contains(frame)) << "off the screen";
        EXPECT_FALSE(frame.intersects(c.game.board)) << "over the board";
        const QRect titleAndMenu(c.game.frame.topLeft(),
                                 QPoint(c.game.frame.right(), c.game.board.top() - 1));
        EXPECT_FALSE(frame.intersects(titleAndMenu)) << "over the title bar and menu";
        EXPECT_LE(client.width(), Wanted.width());
        EXPECT_LE(client.height(), Wanted.height());
    }
}

TEST(HelpPlacement, AScreenTooSmallForAnyStripGetsTheViewerInItsMiddle)
{
    const QRect area(0, 0, 500, 400);
    const GameWindowPlace game = centredOn(area);
    const QRect frame = HelpPlacement::place(Wanted, Frame, game, area).marginsAdded(Frame);
    EXPECT_EQ(frame, area);
}

TEST(HelpPlacement, AGameWindowOffTheScreenStillGetsAViewerOnIt)
{
    const QRect area(0, 0, 1920, 1080);
    for (const GameWindowPlace& game :
         {gameAt(-5000, -5000), gameAt(5000, 200), gameAt(-300, 900), gameAt(1800, 1000)}) {
        SCOPED_TRACE(game.frame.topLeft().x());
        const QRect frame = HelpPlacement::place(Wanted, Frame, game, area).marginsAdded(Frame);
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y();
        EXPECT_FALSE(frame.intersects(game.board));
        EXPECT_GE(frame.width(), HelpPlacement::ReadableWidth);
    }
}

TEST(HelpPlacement, FrameMarginsAreTakenOnlyWhenTheyMakeSense)
{
    const GameWindowPlace game = gameAt(40, 50);
    EXPECT_EQ(HelpPlacement::frameMargins(game.frame, game.client), Frame);
    const struct {
        const char* what;
        QRect frame;
    } senseless[] = {
        {"a frame inside its client", game.client.adjusted(10, 10, -10, -10)},
        {"a frame thousands wide", game.client.adjusted(-5000, 0, 0, 0)},
        // Wider than half the smallest viewer: nothing would be left of its client.
        {"borders of 50 each side", game.client.adjusted(-50, 0, 50, 0)},
        {"a title bar of 70", game.client.adjusted(0, -70, 0, 0)},
    };
    for (const auto& c : senseless)
        EXPECT_EQ(HelpPlacement::frameMargins(c.frame, game.client), QMargins()) << c.what;
}

// Many window managers draw a title bar alone, or no border on some side. A side of 0 is a
// frame all the same: taken for the viewer, whose client then lands inside the frame it will
// get, under its own title bar.
TEST(HelpPlacement, FramesWithSidesOfNoWidthAreFramesToo)
{
    const QRect fullHd(0, 0, 1920, 1080);
    const struct {
        const char* what;
        QMargins frame;
        // The viewer's client, right of the game's frame up to the screen's edge.
        QRect expected;
    } cases[] = {
        {"a title bar only", QMargins(0, 24, 0, 0), QRect(1173, 324, 747, 600)},
        {"no bottom border", QMargins(2, 24, 2, 0), QRect(1179, 324, 739, 600)},
        {"no frame at all", QMargins(0, 0, 0, 0), QRect(1173, 300, 747, 600)},
        // openbox's own theme, as read from _NET_FRAME_EXTENTS under Xvfb.
        {"openbox", QMargins(1, 20, 1, 5), QRect(1176, 320, 743, 600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The game's frame at 600, 300.
        const QRect client(600 + c.frame.left(), 300 + c.frame.top(), 573, 22 + 375);
        const GameWindowPlace game{client.marginsAdded(c.frame), client,
                                   QRect(client.x() + 136, client.y() + 22, 289, 257)};
        const QMargins taken = HelpPlacement::frameMargins(game.frame, game.client);
        EXPECT_EQ(taken, c.frame);
        const QRect placed = HelpPlacement::place(Wanted, taken, game, fullHd);
        EXPECT_EQ(placed, c.expected);
        const QRect frame = placed.marginsAdded(c.frame);
        EXPECT_EQ(frame.left(), game.frame.right() + 1) << "not beside the game";
        EXPECT_EQ(frame.right(), fullHd.right());
        EXPECT_EQ(frame.top(), game.frame.top()) << "not level with the game";
    }
}

TEST(HelpPlacement, TheScreenIsTheOneHoldingMostOfTheGame)
{
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024),
                               QRect(-1024, 200, 1024, 768)};
    const struct {
        const char* what;
        QRect frame;
        qsizetype expected;
    } cases[] = {
        {"on the first", QRect(100, 100, 579, 422), 0},
        {"on the second", QRect(2000, 100, 579, 422), 1},
        {"on the one left of the first", QRect(-700, 300, 579, 422), 2},
        // Its centre off every screen, most of it on the second.
        {"across the second's bottom edge", QRect(2000, 900, 579, 422), 1},
        {"mostly on the second", QRect(1800, 100, 579, 422), 1},
        {"on none", QRect(5000, 5000, 579, 422), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HelpPlacement::screenOf(c.frame, screens), c.expected) << c.what;
    EXPECT_EQ(HelpPlacement::screenOf(QRect(0, 0, 10, 10), {}), -1);
}

TEST(HelpProtocol, RectanglesAreReadBackOnlyWhenEveryFigureIsSane)
{
    for (const QRect& rect :
         {QRect(0, 0, 1, 1), QRect(-1000000, 1000000, 100000, 100000), QRect(1250, 330, 670, 625)})
        EXPECT_EQ(HelpProtocol::rectFromField(HelpProtocol::rectField(rect)), rect);
    for (const char* field :
         {"", "1,2,3", "1,2,3,4,5", "a,2,3,4", "1,2,0,4", "1,2,3,-4", "1000001,0,1,1",
          "-2147483648,0,1,1", "0,0,100001,1", "0,0,99999999999,1", "1.5,2,3,4", "1,,3,4"})
        EXPECT_FALSE(HelpProtocol::rectFromField(QLatin1String(field))) << field;
}

}  // namespace
}  // namespace zelvora
