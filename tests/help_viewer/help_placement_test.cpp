// SPDX-License-Identifier: MIT
// Where the help viewer opens, worked out from the game's window and the screen: beside the
// game where there is room, else over what the player needs least; readable, on the screen.
#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "help/help_protocol.h"
#include "help_viewer/help_placement.h"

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

// What the game tells of its window, whose frame adds margins to client: the frame, the client,
// and what to keep clear, most needed first: the title bar and the 22-pixel menu bar, the board
// 136 pixels in from the client's left edge under the menu, the status lines left of the
// commands below it (the bottom panel's first 179 pixels), and Game 1's column left of it.
GameWindowPlace placeOf(const QRect& client, const QMargins& margins)
{
    const QRect frame = client.marginsAdded(margins);
    const QRect board(client.x() + 136, client.y() + 22, 289, 257);
    return {
        frame,
        client,
        {QRect(frame.topLeft(), QPoint(frame.right(), board.top() - 1)), board,
         QRect(QPoint(frame.left(), board.bottom() + 1), QPoint(client.x() + 178, frame.bottom())),
         QRect(QPoint(frame.left(), board.top()), QPoint(board.left() - 1, board.bottom()))}};
}

// The game's window with its frame's top-left at left, top: a 573 by 375 client under a
// 22-pixel menu bar.
GameWindowPlace gameAt(int left, int top)
{
    return placeOf(QRect(left + Frame.left(), top + Frame.top(), 573, 22 + 375), Frame);
}

GameWindowPlace centredOn(const QRect& area)
{
    const GameWindowPlace game = gameAt(0, 0);
    const QPoint shift = area.center() - game.frame.center();
    return gameAt(shift.x(), shift.y());
}

// The smallest clients the viewer reads in, as it works them out under Xvfb with Debian's
// fonts: how-to-play reflows down to its floor of 300 pixels a line, the pay table's board
// picture is 622 wide; 8 lines high.
const QSize HowToPlay(324, 158);
const QSize PayTable(654, 158);

// The parts of the game's window a viewer over it may cover, by their places in the client.
std::set<std::string> covered(const QRect& viewer, const GameWindowPlace& game)
{
    const QPoint c = game.client.topLeft() + QPoint(0, 22);
    const struct {
        const char* name;
        QRect place;
    } parts[] = {
        {"title and menu", QRect(game.frame.topLeft(), QPoint(game.frame.right(), c.y() - 1))},
        {"board", game.keepClear[1]},
        {"Game 1", QRect(c + QPoint(16, 16), QSize(105, 145))},
        {"Game 2", QRect(c + QPoint(440, 16), QSize(105, 145))},
        {"status lines", QRect(c + QPoint(10, 258 + 10), QSize(169, 95))},
        {"commands", QRect(c + QPoint(179, 258 + 10), QSize(374, 97))},
    };
    std::set<std::string> found;
    for (const auto& part : parts)
        if (viewer.intersects(part.place))
            found.insert(part.name);
    return found;
}

struct PlacementCase {
    const char* what;
    QRect area;
    GameWindowPlace game;
    QSize readable;
    // The viewer's frame.
    QRect expected;
    std::set<std::string> covers;
};

// Every screen of the table: the viewer is as wide as its page needs (or as the screen, where
// that is narrower), on the screen, and covers only what it must, the least needed first.
TEST(HelpPlacement, OpensReadableOnTheScreenCoveringWhatThePlayerNeedsLeast)
{
    const QRect fullHd(0, 0, 1920, 1080);
    const QRect xga(0, 0, 1024, 768);
    const QRect sxga(0, 0, 1280, 1024);
    const QRect hd(0, 0, 1366, 768);
    const QRect vga(0, 0, 640, 480);
    const QRect svga(0, 0, 800, 600);
    const PlacementCase cases[] = {
        // Room beside the game: level with it, narrowed to the room there.
        {"full HD, the game centred",
         fullHd,
         centredOn(fullHd),
         HowToPlay,
         QRect(1249, 329, 671, 625),
         {}},
        {"full HD, the game centred, the pay table",
         fullHd,
         centredOn(fullHd),
         PayTable,
         QRect(1249, 329, 671, 625),
         {}},
        {"full HD, the game at the right edge",
         fullHd,
         gameAt(1341, 100),
         PayTable,
         QRect(515, 100, 826, 625),
         {}},
        {"full HD, the game in the bottom left corner",
         fullHd,
         gameAt(0, 658),
         PayTable,
         QRect(579, 455, 826, 625),
         {}},
        {"full HD, the game at the very top",
         fullHd,
         gameAt(500, 0),
         PayTable,
         QRect(1079, 0, 826, 625),
         {}},
        {"1366 by 768", hd, centredOn(hd), HowToPlay, QRect(972, 143, 394, 625), {}},
        {"1280 by 1024", sxga, centredOn(sxga), HowToPlay, QRect(929, 301, 351, 625), {}},
        // The pay table's page needs more than the room beside: under the game.
        {"1280 by 1024, the pay table",
         sxga,
         centredOn(sxga),
         PayTable,
         QRect(350, 723, 826, 301),
         {}},
        // Not under it either: over the commands, right of the status lines, under the board.
        {"1366 by 768, the pay table",
         hd,
         centredOn(hd),
         PayTable,
         QRect(575, 474, 791, 294),
         {"commands"}},
        // No room beside the game: right of the board, over Game 2's column and the options,
        // the commands on the left of the bottom still in sight.
        {"1024 by 768",
         xga,
         centredOn(xga),
         HowToPlay,
         QRect(650, 217, 374, 551),
         {"Game 2", "commands"}},
        // Too wide for that: under the board, over the status lines too.
        {"1024 by 768, the pay table",
         xga,
         centredOn(xga),
         PayTable,
         QRect(198, 474, 826, 294),
         {"commands", "status lines"}},
        {"1024 by 768, the game at the top",
         xga,
         gameAt(222, 0),
         HowToPlay,
         QRect(198, 422, 826, 346),
         {}},
        {"800 by 600", svga, centredOn(svga), HowToPlay, QRect(292, 390, 508, 210), {"commands"}},
        {"800 by 600, the pay table",
         svga,
         centredOn(svga),
         PayTable,
         QRect(0, 390, 800, 210),
         {"commands", "status lines"}},
        // Under the board too little would show at a time: over the board, never the title
        // bar, menu or status lines.
        {"640 by 480",
         vga,
         centredOn(vga),
         HowToPlay,
         QRect(212, 73, 428, 407),
         {"Game 2", "board", "commands"}},
        // The pay table's page is wider than the screen: the screen's width, under the menu.
        {"640 by 480, the pay table",
         vga,
         centredOn(vga),
         PayTable,
         QRect(0, 73, 640, 257),
         {"Game 1", "Game 2", "board"}},
        // Work areas smaller than their screens: a panel at the top (GNOME's top bar) and one
        // at the bottom. Above a game at the bottom, the viewer ends over the game's title bar
        // only if the room above is counted from the screen's top rather than the panel's.
        {"1280 by 1024 less two panels, the game at the bottom, the pay table",
         QRect(0, 24, 1280, 960),
         gameAt(350, 24 + 960 - 422),
         PayTable,
         QRect(350, 24, 826, 538),
         {}},
        {"1366 by 768 less a top bar, the game centred, the pay table",
         QRect(0, 24, 1366, 744),
         centredOn(QRect(0, 24, 1366, 744)),
         PayTable,
         QRect(575, 486, 791, 282),
         {"commands"}},
        {"1024 by 768 less two panels, the game centred",
         QRect(0, 24, 1024, 704),
         centredOn(QRect(0, 24, 1024, 704)),
         HowToPlay,
         QRect(650, 209, 374, 519),
         {"Game 2", "commands"}},
        {"800 by 600 less two panels, the game at the top, the pay table",
         QRect(0, 28, 800, 536),
         gameAt(110, 28),
         PayTable,
         QRect(0, 329, 800, 235),
         {"commands", "status lines"}},
        // A second screen right of the first, its panel along the top.
        {"a second screen with a panel",
         QRect(1920, 30, 1280, 994),
         gameAt(1920 + 100, 30 + 100),
         HowToPlay,
         QRect(2599, 130, 601, 625),
         {}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect client = HelpPlacement::place(Wanted, c.readable, Frame, c.game, c.area);
        const QRect frame = client.marginsAdded(Frame);
        EXPECT_EQ(frame, c.expected);
        EXPECT_EQ(covered(frame, c.game), c.covers);
        EXPECT_TRUE(c.area.contains(frame)) << "off the screen";
        EXPECT_GE(client.width(),
                  qMin(c.readable.width(), c.area.width() - Frame.left() - Frame.right()))
            << "too narrow to read";
        EXPECT_GE(client.height(), c.readable.height()) << "too low to read";
        EXPECT_LE(client.width(), Wanted.width());
        EXPECT_LE(client.height(), Wanted.height());
    }
}

// Smaller than the game itself: all of the screen's width, as high as it goes while the status
// lines stay clear, and never beyond the screen, whatever the viewer's own smallest size.
TEST(HelpPlacement, OnAScreenSmallerThanAReadableViewerItTakesTheWholeWidth)
{
    const QRect area(0, 0, 320, 200);
    const GameWindowPlace game = centredOn(area);
    const QRect frame =
        HelpPlacement::place(Wanted, HowToPlay, Frame, game, area).marginsAdded(Frame);
    EXPECT_EQ(frame, QRect(0, 0, 320, 190));
    // The same under a panel of 24 at the top: the work area's, not the screen's.
    const QRect underPanel(0, 24, 320, 200);
    EXPECT_EQ(HelpPlacement::place(Wanted, HowToPlay, Frame, centredOn(underPanel), underPanel)
                  .marginsAdded(Frame),
              QRect(0, 24, 320, 190));
}

TEST(HelpPlacement, AGameWindowOffTheScreenStillGetsAViewerOnIt)
{
    const QRect area(0, 0, 1920, 1080);
    for (const GameWindowPlace& game :
         {gameAt(-5000, -5000), gameAt(5000, 200), gameAt(-300, 900), gameAt(1800, 1000)}) {
        SCOPED_TRACE(game.frame.topLeft().x());
        const QRect client = HelpPlacement::place(Wanted, PayTable, Frame, game, area);
        const QRect frame = client.marginsAdded(Frame);
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y();
        EXPECT_FALSE(frame.intersects(game.keepClear[1]));
        EXPECT_GE(client.width(), PayTable.width());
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
        const GameWindowPlace game = placeOf(client, c.frame);
        const QMargins taken = HelpPlacement::frameMargins(game.frame, game.client);
        EXPECT_EQ(taken, c.frame);
        const QRect placed = HelpPlacement::place(Wanted, HowToPlay, taken, game, fullHd);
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

}  // namespace
}  // namespace zelvora
