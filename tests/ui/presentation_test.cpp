// SPDX-License-Identifier: MIT
// What the window shows of the game: the cell click's outcomes, the playing line, the lists,
// the window operations of a draw and New Game, and the look of each phase.

#include <QTest>

#include <functional>
#include <vector>

#include "tests/ui/form_fixture.h"

namespace zelvora {
namespace {

// Drives the window through mouse clicks and direct handler calls, then reads back what its cells,
// labels, boxes and buttons show. PresentationTest holds the shared expectations and the other
// fixtures build on it, several of them fed by tables that pair a few player moves with the exact
// text that must appear. The draw is the known one that expectedDraw and undrawn describe, so
// picks can be chosen to hit or miss. onPlayClicked returns only when the draw is over, so looks
// that exist only during a draw are checked in callbacks queued with services.atPump beforehand.
const QColor Olive(128, 128, 0), Gray(128, 128, 128), Maroon(128, 0, 0), Red(255, 0, 0),
    Yellow(255, 255, 0), Black(0, 0, 0), White(255, 255, 255);

class PresentationTest : public FormTest {
public:
    void expectCell(int n, const QString& text, const QColor& textColor, const QColor& background)
    {
        // Puts the number into each failure below, which matters because callers run this in a
        // loop over the whole board.
        SCOPED_TRACE(n);
        EXPECT_EQ(cell(n)->text(), text);
        EXPECT_EQ(cell(n)->textColor(), textColor);
        EXPECT_EQ(cell(n)->backgroundColor(), background);
    }
    void expectHeader(const QString& caption, const QColor& captionColor, const QColor& background)
    {
        EXPECT_EQ(board()->caption(), caption);
        EXPECT_EQ(board()->captionColor(), captionColor);
        EXPECT_EQ(board()->backgroundColor(), background);
    }
    // Picks 1 to 15, which fills the limit exactly without a refusal. Afterwards 7 is a picked
    // cell and 40 a fresh one, and the two limit cases of clickCases rely on that.
    void fifteenPicks()
    {
        for (int n = 1; n <= 15; ++n)
            form->onCellClicked(n);
    }
};

// ---- the cell click ----

struct ClickCase {
    // Shown through SCOPED_TRACE, since the test's own parameter is only an index.
    const char* what;
    // Brings the window to the state before the click. It has to leave the call log empty, because
    // the log is compared whole after the click; choosing a game beeps, so setups that do it clear
    // the log at the end.
    std::function<void(PresentationTest&)> setup;
    int number;
    // The complete log of the click in order. An empty list means the click must make neither a
    // beep nor a message.
    std::vector<std::string> calls;
    CellState cellAfter;
    // True when the click may alter the GameState. When false, the state and the three text lines
    // must come out exactly as they were.
    bool cardsChange;
};

// The parameter is an index into clickCases(), not the case itself, so the table and the range at
// the instantiation have to be kept the same length.
class CellClickOutcomeTest : public PresentationTest, public ::testing::WithParamInterface<int> {};

std::vector<ClickCase> clickCases()
{
    return {
        {"added to Game 1", [](PresentationTest&) {}, 8, {}, CellState::PickedA, true},
        {"added to Game 2",
         [](PresentationTest& t) {
             t.form->onCellClicked(3);
             t.form->onSelectGame2Clicked();
             // Drops the beep of choosing Game 2, which would otherwise stand in front of the
             // calls of the click under test.
             t.services.clearCalls();
         },
         8,
         {},
         CellState::PickedB,
         true},
        {"already selected beeps, then tells",
         [](PresentationTest& t) { t.form->onCellClicked(8); },
         8,
         {"beep", "message Number Already Selected"},
         CellState::PickedA,
         false},
        {"a Game 1 number clicked while Game 2 is active",
         [](PresentationTest& t) {
             // 8 goes to Game 1 before the switch. The refusal looks at both cards, so the cell
             // stays PickedA and does not move to Game 2.
             t.form->onCellClicked(8);
             t.form->onSelectGame2Clicked();
             t.services.clearCalls();
         },
         8,
         {"beep", "message Number Already Selected"},
         CellState::PickedA,
         false},
        {"sixteenth pick tells without a beep",
         [](PresentationTest& t) { t.fifteenPicks(); },
         40,
         {"message You Have the MAXIMUM 15 numbers selected!"},
         CellState::Fresh,
         false},
        {"a picked cell at the limit gives the limit, not already selected",
         [](PresentationTest& t) { t.fifteenPicks(); },
         7,
         {"message You Have the MAXIMUM 15 numbers selected!"},
         CellState::PickedA,
         false},
        {"locked board ignores silently",
         [](PresentationTest& t) {
             t.form->onCellClicked(8);
             // The whole draw runs here and leaves the board locked. Its pauses, pumps and beeps
             // are then cleared from the log.
             t.form->onPlayClicked();
             t.services.clearCalls();
         },
         9,
         {},
         CellState::Dimmed,
         false},
        {"locked board ignores a picked cell too",
         [](PresentationTest& t) {
             t.form->onCellClicked(8);
             t.form->onPlayClicked();
             t.services.clearCalls();
         },
         8,
         {},
         CellState::Dimmed,
         false},
    };
}

TEST_P(CellClickOutcomeTest, ClickOnACellShowsItsOutcome)
{
    // Taken by value: clickCases() returns a temporary vector, and a reference to its element
    // would dangle after this statement.
    const ClickCase c = clickCases()[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(c.what);
    c.setup(*this);
    // A full copy, so that the comparison after the click catches a change in any part of the
    // state that its operator compares, not just in the cards.
    const GameState before = game;
    const QString listA = labelText("LChosenA");
    const QString listB = labelText("LChosenB");
    const QString playing = labelText("LPlaying");
    // On a locked board the clicked number may be one that the draw revealed. Such a cell is Drawn
    // instead of the Dimmed in the table, so its look is not compared with the table.
    const bool drawnBefore = cellState(c.number) == CellState::Drawn;

    // A real mouse click on the cell widget, not a call of the handler.
    QTest::mouseClick(cell(c.number), Qt::LeftButton);

    EXPECT_EQ(services.calls(), c.calls);
    if (!drawnBefore)
        EXPECT_EQ(cellState(c.number), c.cellAfter);
    EXPECT_EQ(game != before, c.cardsChange);
    // A refused or ignored click must leave the lines alone too. For instance, a second click on 8
    // must not write 8 into the list again.
    if (!c.cardsChange) {
        EXPECT_EQ(labelText("LChosenA"), listA);
        EXPECT_EQ(labelText("LChosenB"), listB);
        EXPECT_EQ(labelText("LPlaying"), playing);
    }
}

// Indexes 0 to 7 match the eight entries of clickCases(). A ninth entry would not run until this
// range grows, and with fewer entries the last index would read past the vector.
INSTANTIATE_TEST_SUITE_P(Outcomes, CellClickOutcomeTest, ::testing::Range(0, 8));

TEST_F(PresentationTest, CellStatesHaveTheirCaptionsAndColours)
{
    // One number that the draw leaves out and the one it reveals first, so that a single draw
    // shows both a cell that stays dimmed and a cell that turns yellow.
    const int missed = undrawn(1).front();
    const int first = expectedDraw().front();
    const QString firstText = QString::number(first);
    pick({missed});
    form->onSelectGame2Clicked();
    pick({first});
    expectCell(missed, "A", Red, White);
    expectCell(first, "B", Red, White);
    // Before the first number is revealed, then just after it.
    services.atPump(1, [&] {
        expectCell(missed, QString::number(missed), Gray, Black);
        expectCell(first, firstText, Gray, Black);
    });
    // Each number takes two pumps, with its reveal falling between them: pump 1 comes before the
    // first number and pump 2 just after it.
    services.atPump(2, [&] {
        expectCell(first, firstText, Yellow, Black);
        EXPECT_EQ(cellState(first), CellState::Drawn);
    });
    form->onPlayClicked();
    // Twenty numbers at two pumps each. The count also proves that the callbacks for pumps 1 and 2
    // had their turn; without a draw their expectations would silently not run.
    EXPECT_EQ(services.pumps(), 40);
    form->onNewGameClicked();
    // After New Game a fresh cell is black, not the window-text colour of the start.
    expectCell(first, firstText, Black, White);
    EXPECT_EQ(cellState(first), CellState::Fresh);
}

TEST_F(PresentationTest, EveryCellClicksForItsOwnNumber)
{
    // With at most 15 picks in a round the whole board cannot be clicked in one go, so the low and
    // the high end are taken in two rounds with a New Game between them.
    for (int n = 1; n <= 15; ++n) {
        QTest::mouseClick(cell(n), Qt::LeftButton);
        EXPECT_EQ(cellState(n), CellState::PickedA) << n;
    }
    form->onNewGameClicked();
    for (int n = 66; n <= 80; ++n)
        QTest::mouseClick(cell(n), Qt::LeftButton);
    QTest::mouseClick(cell(27), Qt::LeftButton);  // Lnum27: the limit is reached
    EXPECT_EQ(game.card(1).count, 15);
    // Slots count from 1 and keep the order of the clicks: 66 is in slot 1 and 80 in slot 15. The
    // refused 27 has displaced nothing.
    EXPECT_EQ(game.card(1).slot(15), 80);
    EXPECT_EQ(services.calls().back(), "message You Have the MAXIMUM 15 numbers selected!");
}

TEST_F(PresentationTest, PicksFillTheListsAndThePlayingLineWithGame3Ticked)
{
    // Each part of the line is "1/" and a count of picks. Two picks in Game 1 and one in Game 2
    // give 1/2 and 1/1, and Game 3, which holds all of them, gives 1/3.
    pick({7, 12});
    EXPECT_EQ(labelText("LPlaying"), "Playing 1/2");
    form->onSelectGame2Clicked();
    pick({33});
    EXPECT_EQ(labelText("LChosenA"), "Chosen Numbers:  7  12");
    EXPECT_EQ(labelText("LChosenB"), "Chosen Numbers:  33");
    EXPECT_EQ(labelText("LPlaying"), "Playing 1/2  1/1  1/3");
    EXPECT_EQ(labelText("LCHits"), "");
    // Whether Game 3 is played is settled by the first pick: its box stays disabled as long as a
    // card holds a number.
    EXPECT_FALSE(checkBox("chkGame3")->isEnabled());
    EXPECT_TRUE(button("btnPlay2")->isEnabled());
}

TEST_F(PresentationTest, PicksWithGame3UntickedShowTheShortLineAndNotPlaying)
{
    // This has to come before the first pick, which disables the box.
    checkBox("chkGame3")->setChecked(false);
    pick({7});
    // The notice appears with a pick, not at the moment the box is unticked.
    EXPECT_EQ(labelText("LCHits"), "Not Playing 3rd game");
    pick({12});
    form->onSelectGame2Clicked();
    pick({33});
    EXPECT_EQ(labelText("LPlaying"), "Playing 1/2  1/1");
    EXPECT_EQ(labelText("LCHits"), "Not Playing 3rd game");
}

// Picks in three turns: Game 1, then Game 2, then Game 1 again. The last turn lets a pick land in
// Game 1 while Game 2 already has numbers.
struct PlayingCase {
    bool game3;
    std::vector<int> game1First;
    std::vector<int> game2;
    std::vector<int> game1Again;
    const char* line;
};

class PlayingLineTest : public PresentationTest,
                        public ::testing::WithParamInterface<PlayingCase> {};

TEST_P(PlayingLineTest, PlayingLineFollowsTheCountsNotTheGameThatTookThePick)
{
    const PlayingCase& c = GetParam();
    checkBox("chkGame3")->setChecked(c.game3);
    for (int n : c.game1First)
        form->onCellClicked(n);
    // With Game 1 picks alone the games are not switched at all, so the line is read just as the
    // last pick left it.
    if (!c.game2.empty() || !c.game1Again.empty()) {
        form->onSelectGame2Clicked();
        for (int n : c.game2)
            form->onCellClicked(n);
        form->onSelectGame1Clicked();
        for (int n : c.game1Again)
            form->onCellClicked(n);
    }
    EXPECT_EQ(labelText("LPlaying").toStdString(), c.line);
}

// In {5}, {40}, {12} the last pick goes to Game 1, yet the line keeps its other parts: two picks,
// one pick and three in all give "1/2  1/1  1/3". In the last case 8 and 7 picks reach the limit
// of 15 together.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayingLineTest,
    ::testing::Values(PlayingCase{true, {5}, {}, {}, "Playing 1/1"},
                      PlayingCase{false, {5, 6, 7}, {}, {}, "Playing 1/3"},
                      PlayingCase{true, {5}, {40, 41}, {}, "Playing 1/1  1/2  1/3"},
                      PlayingCase{false, {5}, {40, 41}, {}, "Playing 1/1  1/2"},
                      PlayingCase{true, {5}, {40}, {12}, "Playing 1/2  1/1  1/3"},
                      PlayingCase{false, {5}, {40}, {12}, "Playing 1/2  1/1"},
                      PlayingCase{true,
                                  {1, 2, 3, 4, 5, 6, 7, 8},
                                  {9, 10, 11, 12, 13, 14, 15},
                                  {},
                                  "Playing 1/8  1/7  1/15"}));

// New Game leaves the heading with one blank at its end, and each pick adds two blanks and its
// number. The first pick after it therefore stands behind three blanks, and at the start of the
// program behind two.
TEST_F(PresentationTest, AfterNewGameThreeBlanksStandBeforeTheFirstPick)
{
    pick({9});
    EXPECT_EQ(labelText("LChosenA"), "Chosen Numbers:  9");
    form->onNewGameClicked();
    EXPECT_EQ(labelText("LChosenA"), "Chosen Numbers: ");
    EXPECT_EQ(labelText("LChosenB"), "Chosen Numbers: ");
    pick({5});
    EXPECT_EQ(labelText("LChosenA"), "Chosen Numbers:   5");
}

TEST_F(PresentationTest, TheActiveGameDecidesWhichListIsGreyed)
{
    pick({5});
    form->onSelectGame2Clicked();
    EXPECT_FALSE(label("LChosenA")->isEnabled());
    EXPECT_TRUE(label("LChosenB")->isEnabled());
    form->onSelectGame1Clicked();
    EXPECT_TRUE(label("LChosenA")->isEnabled());
    EXPECT_FALSE(label("LChosenB")->isEnabled());
}

TEST_F(PresentationTest, TheStakeLineTakesTheRunTimeFormatIncludingNegatives)
{
    // Three cards that the fixed draw misses entirely: each draw costs three bets of 100.
    const std::vector<int> missed = undrawn(2);
    // One missed number in each game puts all three games in play, Game 3 with two picks and no
    // hit.
    pick({missed[0]});
    form->onSelectGame2Clicked();
    pick({missed[1]});
    betBox()->setValue(100);
    // The stake starts at 1000 and falls by 3 x 100 with each draw: 700, 400, 100, then -200 and
    // -500. A stake below zero does not stop the next draw, and the minus sign follows the dollar
    // sign.
    const std::vector<std::int32_t> stakes{700, 400, 100, -200, -500};
    for (const std::int32_t stake : stakes) {
        form->onPlayClicked();
        EXPECT_EQ(labelText("LWinLoss"), QStringLiteral("  STAKE $%1").arg(stake));
    }
    // Reset writes the run-time form "STAKE $1000", not the "STAKE: $ 1000" that the window opens
    // with.
    form->onResetClicked();
    EXPECT_EQ(labelText("LWinLoss"), "  STAKE $1000");
}

TEST_F(PresentationTest, ADrawStartsByLockingTheLookAndDimmingEveryCell)
{
    pick({4, 5});
    form->onSelectGame2Clicked();
    pick({9});
    // Placeholder text in the three hit lines. They were empty before, so without it the checks
    // for empty lines below could not show that the draw clears them.
    label("LAHits")->setText("x");
    label("LBHits")->setText("y");
    label("LCHits")->setText("z");
    betBox()->setValue(7);
    // Before the first number is revealed.
    services.atPump(1, [&] {
        EXPECT_TRUE(label("LChosenA")->isEnabled());
        EXPECT_TRUE(label("LChosenB")->isEnabled());
        EXPECT_FALSE(label("Lwon")->isVisibleTo(form.get()));
        EXPECT_FALSE(label("Lwon2")->isVisibleTo(form.get()));
        EXPECT_EQ(labelText("Lwon"), "0");
        // Three games in play at 7.
        EXPECT_EQ(labelText("LWinLoss"), "  STAKE $979");
        // The line gives the bet for one game, while the stake has already paid for all three:
        // 1000 - 3 x 7 = 979, charged before the first number appears.
        EXPECT_EQ(labelText("Lhit"), "Deduct $7 for EACH game");
        EXPECT_EQ(labelText("LAHits"), "");
        EXPECT_EQ(labelText("LBHits"), "");
        EXPECT_EQ(labelText("LCHits"), "");
        expectHeader("K E N O", Red, Gray);
        for (int n = 1; n <= BoardNumbers; ++n)
            EXPECT_EQ(cellState(n), CellState::Dimmed) << n;
    });
    form->onPlayClicked();
    // Shows that the draw ran, and with it the callback at pump 1.
    EXPECT_EQ(services.pumps(), 40);
}

// Without picks no game is in play, so nothing is charged and the opening form of the stake line
// stays. The board still locks and all the numbers are drawn.
TEST_F(PresentationTest, ADrawWithNoPicksKeepsTheStakeAndChargeLines)
{
    betBox()->setValue(7);
    services.atPump(1, [&] {
        EXPECT_EQ(labelText("LWinLoss"), "  STAKE: $ 1000");
        EXPECT_EQ(labelText("Lhit"), "");
        expectHeader("K E N O", Red, Gray);
    });
    form->onPlayClicked();
    EXPECT_EQ(services.pumps(), 40);
}

// Draw-end lines, with picks chosen against the fixed draw so that each branch is pinned.
struct DrawEndCase {
    const char* what;
    // Hits and misses are counts, not numbers. The test turns them into picks with the help of the
    // known draw, so each row fixes its own result.
    int game1Hits;
    int game1Misses;
    int game2Hits;
    int game2Misses;
    bool game3;
    const char* aHits;
    const char* bHits;
    const char* cHits;
    const char* won;  // at a bet of 1
    const char* stakeLine;
    // Follows whether Game 1 has picks, not whether anything was won: a win of 0 is shown too.
    bool winShown;
};

class DrawEndTest : public PresentationTest, public ::testing::WithParamInterface<DrawEndCase> {};

TEST_P(DrawEndTest, ShowsTheHitLinesOfTheGamesInPlayAndTheWin)
{
    const DrawEndCase& c = GetParam();
    checkBox("chkGame3")->setChecked(c.game3);
    const DrawDeck::Drawn drawn = expectedDraw();
    // The misses for both games are fetched together so that they are all different; a repeated
    // number would be refused as already selected.
    const std::vector<int> missed = undrawn(c.game1Misses + c.game2Misses);
    auto hit = drawn.begin();
    auto miss = missed.begin();
    // Takes the iterators by reference, so the call for Game 2 goes on where the call for Game 1
    // stopped and the two cards share no number.
    const auto pickOn = [&](int hits, int misses) {
        for (int k = 0; k < hits; ++k)
            form->onCellClicked(*hit++);
        for (int k = 0; k < misses; ++k)
            form->onCellClicked(*miss++);
    };
    pickOn(c.game1Hits, c.game1Misses);
    if (c.game2Hits + c.game2Misses > 0) {
        form->onSelectGame2Clicked();
        pickOn(c.game2Hits, c.game2Misses);
    }
    form->onPlayClicked();
    EXPECT_EQ(labelText("LAHits").toStdString(), c.aHits);
    EXPECT_EQ(labelText("LBHits").toStdString(), c.bHits);
    EXPECT_EQ(labelText("LCHits").toStdString(), c.cHits);
    EXPECT_EQ(labelText("Lwon").toStdString(), c.won);
    EXPECT_EQ(label("Lwon")->isVisibleTo(form.get()), c.winShown);
    EXPECT_EQ(label("Lwon2")->isVisibleTo(form.get()), c.winShown);
    EXPECT_EQ(labelText("LWinLoss").toStdString(), c.stakeLine);
}

// The stake is 1000 minus 1 for each game in play plus the win. Three games that win 100 end at
// 1000 - 3 + 100 = 1097. With Game 1 alone, 2 out of 3 pays 1 and ends at 1000 again. Game 3 stays
// out in the first row although it is ticked, because Game 2 has no picks.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawEndTest,
    ::testing::Values(DrawEndCase{"Game 1 only, Game 3 ticked", 1, 2, 0, 0, true,
                                  "Game 1 Hit:  1 Out of 3", "", "", "0", "  STAKE $999", true},
                      DrawEndCase{"Game 1 only, Game 3 unticked", 2, 1, 0, 0, false,
                                  "Game 1 Hit:  2 Out of 3", "", "Not Playing 3rd game", "1",
                                  "  STAKE $1000", true},
                      DrawEndCase{"both games, Game 3 counts all picks", 3, 1, 2, 0, true,
                                  "Game 1 Hit:  3 Out of 4", "Game 2 Hit:  2 Out of 2",
                                  "Game 3 Hit:  5 Out of 6", "100", "  STAKE $1097", true},
                      DrawEndCase{"both games, Game 3 unticked", 0, 4, 0, 2, false,
                                  "Game 1 Hit:  0 Out of 4", "Game 2 Hit:  0 Out of 2",
                                  "Not Playing 3rd game", "0", "  STAKE $998", true},
                      DrawEndCase{"no picks, Game 3 ticked", 0, 0, 0, 0, true, "", "", "", "0",
                                  "  STAKE: $ 1000", false},
                      DrawEndCase{"no picks, Game 3 unticked", 0, 0, 0, 0, false, "", "",
                                  "Not Playing 3rd game", "0", "  STAKE: $ 1000", false}));

TEST_F(PresentationTest, NewGameRestoresTheOpenLook)
{
    pick({4});
    form->onSelectGame2Clicked();
    pick({9});
    form->onPlayClicked();
    form->onNewGameClicked();
    EXPECT_TRUE(label("LChosenA")->isEnabled());
    EXPECT_FALSE(label("LChosenB")->isEnabled());
    // These five lines must be empty, while the win falls back to "0" and is hidden.
    for (const char* name : {"LPlaying", "Lhit", "LAHits", "LBHits", "LCHits"})
        EXPECT_EQ(labelText(name), "") << name;
    EXPECT_EQ(labelText("Lwon"), "0");
    EXPECT_FALSE(label("Lwon")->isVisibleTo(form.get()));
    EXPECT_FALSE(label("Lwon2")->isVisibleTo(form.get()));
    EXPECT_EQ(labelText("LChosenA"), "Chosen Numbers: ");
    EXPECT_EQ(labelText("LChosenB"), "Chosen Numbers: ");
    expectHeader("Select KENO Numbers", Maroon, White);
    for (int n = 1; n <= BoardNumbers; ++n)
        expectCell(n, QString::number(n), Black, White);
    // The stake line is New Game's to leave alone.
    EXPECT_EQ(labelText("LWinLoss"), QStringLiteral("  STAKE $%1").arg(game.stake()));
}

TEST_F(PresentationTest, ASecondDrawTurnsTheYellowCellsBackToDimmed)
{
    pick({4});
    form->onPlayClicked();
    const auto drawn = expectedDraw();
    for (int n : drawn)
        EXPECT_EQ(cellState(n), CellState::Drawn);
    // The second draw, before its first number is revealed.
    services.atPump(services.pumps() + 1, [&] {
        for (int n : drawn)
            EXPECT_EQ(cellState(n), CellState::Dimmed) << n;
    });
    form->onPlayClicked();
    // Forty pumps for each of the two draws, so the callback in the second one was reached.
    EXPECT_EQ(services.pumps(), 80);
}

// ---- the phases of the game, as one table against the live window ----

struct PhaseLook {
    // Names the phase in the failure trace; it is not compared.
    const char* phase;
    const char* header;
    QColor headerBackground;
    int pickedCells;  // PickedA or PickedB
    int dimmed;
    int drawn;
    bool listA;
    bool listB;
    bool winShown;
    // Read from Play alone. observe checks separately that New Game, Reset and the bet box agree
    // with it.
    bool commands;  // Play, New Game, Reset, bet box
    bool game1;
    bool game2;
    bool game3Box;
};

class PhasesTest : public PresentationTest {
public:
    // Takes a snapshot that can be compared later. The caption goes into captionSeen instead of
    // the look, so the next observe overwrites it.
    PhaseLook observe(const char* phase)
    {
        PhaseLook look{phase,
                       nullptr,
                       board()->backgroundColor(),
                       0,
                       0,
                       0,
                       label("LChosenA")->isEnabled(),
                       label("LChosenB")->isEnabled(),
                       label("Lwon")->isVisibleTo(form.get()),
                       button("btnPlay")->isEnabled(),
                       button("btnPlay1")->isEnabled(),
                       button("btnPlay2")->isEnabled(),
                       checkBox("chkGame3")->isEnabled()};
        captionSeen = board()->caption().toStdString();
        for (int n = 1; n <= BoardNumbers; ++n) {
            const CellState s = cellState(n);
            // The comparison adds 0 or 1, so the three sums count the cells in each state. Fresh
            // cells are in none of them.
            look.pickedCells += s == CellState::PickedA || s == CellState::PickedB;
            look.dimmed += s == CellState::Dimmed;
            look.drawn += s == CellState::Drawn;
        }
        const bool sameCommands = button("btnClear")->isEnabled() == look.commands
            && button("btnReset")->isEnabled() == look.commands
            && betBox()->isEnabled() == look.commands;
        EXPECT_TRUE(sameCommands) << phase;
        // Enabled in every phase.
        EXPECT_TRUE(button("BitBtn1")->isEnabled()) << phase;
        EXPECT_TRUE(checkBox("CheckBox1")->isEnabled()) << phase;
        EXPECT_TRUE(slider()->isEnabled()) << phase;
        return look;
    }
    // Reads the caption from captionSeen. Calling observe inside the argument list works because
    // arguments are evaluated before the body runs.
    void expectLook(const PhaseLook& seen, const PhaseLook& want, const std::string& caption)
    {
        SCOPED_TRACE(want.phase);
        EXPECT_EQ(captionSeen, caption);
        EXPECT_EQ(seen.headerBackground, want.headerBackground);
        EXPECT_EQ(seen.pickedCells, want.pickedCells);
        EXPECT_EQ(seen.dimmed, want.dimmed);
        EXPECT_EQ(seen.drawn, want.drawn);
        EXPECT_EQ(seen.listA, want.listA);
        EXPECT_EQ(seen.listB, want.listB);
        EXPECT_EQ(seen.winShown, want.winShown);
        EXPECT_EQ(seen.commands, want.commands);
        EXPECT_EQ(seen.game1, want.game1);
        EXPECT_EQ(seen.game2, want.game2);
        EXPECT_EQ(seen.game3Box, want.game3Box);
    }
    std::string captionSeen;
};

TEST_F(PhasesTest, EachPhaseShowsItsLook)
{
    const std::string open = "Select KENO Numbers";
    const std::string locked = "K E N O";
    expectLook(observe("open and empty at start"),
               {"open and empty at start", nullptr, Olive, 0, 0, 0, true, false, false, true, true,
                false, true},
               open);

    pick({3, 4});
    form->onSelectGame2Clicked();
    pick({60});
    expectLook(observe("picking, Game 2 active"),
               {"picking, Game 2 active", nullptr, Olive, 3, 0, 0, false, true, false, true, true,
                true, false},
               open);

    PhaseLook during{};
    std::string duringCaption;
    // By pump 7 the reveals before pumps 2, 4 and 6 are done: 3 cells drawn and 77 still dimmed.
    // The look and its caption are copied out and compared once the draw is over.
    services.atPump(7, [&] {
        during = observe("drawing");
        duringCaption = captionSeen;
    });
    form->onPlayClicked();
    captionSeen = duringCaption;
    expectLook(during,
               {"drawing", nullptr, Gray, 0, 77, 3, true, true, false, false, false, false, false},
               locked);
    // The three picks no longer count as picked, since the draw has dimmed or drawn all 80 cells.
    // Play is enabled again although the board stays locked.
    expectLook(observe("locked after a draw"),
               {"locked after a draw", nullptr, Gray, 0, 60, 20, true, true, true, true, false,
                false, false},
               locked);

    // The header is now white, not the olive of the start, although both phases are open and
    // empty.
    form->onNewGameClicked();
    expectLook(observe("open and empty after New Game"),
               {"open and empty after New Game", nullptr, White, 0, 0, 0, true, false, false, true,
                true, false, true},
               open);
}

TEST_F(PhasesTest, HitLinesAndPlayingLineThroughThePhases)
{
    checkBox("chkGame3")->setChecked(false);
    pick({3});
    EXPECT_EQ(labelText("LCHits"), "Not Playing 3rd game");
    EXPECT_EQ(labelText("LPlaying"), "Playing 1/1");
    std::vector<QString> duringHits;
    // "Not Playing 3rd game" has to vanish while the numbers are revealed and return at the end,
    // so the lines are copied out at pump 1.
    services.atPump(1, [&] {
        duringHits = {labelText("LAHits"), labelText("LBHits"), labelText("LCHits"),
                      labelText("LPlaying")};
    });
    form->onPlayClicked();
    // The extra parentheses keep the commas of the list from splitting it into several macro
    // arguments.
    EXPECT_EQ(duringHits, (std::vector<QString>{"", "", "", "Playing 1/1"}));
    // Whether 3 is among the drawn numbers is asked of the draw, so the check holds either way.
    EXPECT_EQ(labelText("LAHits"),
              QStringLiteral("Game 1 Hit:  %1 Out of 1").arg(isDrawn(3) ? 1 : 0));
    EXPECT_EQ(labelText("LCHits"), "Not Playing 3rd game");
    EXPECT_EQ(labelText("LPlaying"), "Playing 1/1");
}

}  // namespace
}  // namespace zelvora
