// SPDX-License-Identifier: MIT
// The keyboard's way onto the board: F6 there and back, the moves over the rows of ten, picks
// and refusals from the keyboard as from a click, and the tab chain left as it was.

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

#include "tests/ui/form_fixture.h"

namespace zelvora {
namespace {

class BoardKeysTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // A key as the player presses it: to whatever has the focus, or to the window.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* to = QApplication::focusWidget();
        QTest::keyClick(to != nullptr ? to : form.get(), key, mods);
    }
    // The number of the cell that has the focus, or 0.
    int focusedCell() const
    {
        auto* c = dynamic_cast<NumberCell*>(QApplication::focusWidget());
        return c != nullptr ? c->number() : 0;
    }
    std::string focusName() const
    {
        QWidget* f = QApplication::focusWidget();
        if (f == betBox()->lineEdit())
            f = betBox();
        return f != nullptr ? f->objectName().toStdString() : "(none)";
    }
    // Onto the board, to the first row, then down and right to number.
    void goTo(int number)
    {
        if (focusedCell() == 0)
            press(Qt::Key_F6);
        press(Qt::Key_Home);
        while (focusedCell() > BoardRowLength)
            press(Qt::Key_Up);
        for (int row = 0; row < (number - 1) / BoardRowLength; ++row)
            press(Qt::Key_Down);
        while (focusedCell() != 0 && focusedCell() < number)
            press(Qt::Key_Right);
        ASSERT_EQ(focusedCell(), number);
    }
};

TEST_F(BoardKeysTest, F6TakesTheFocusToTheFirstCellThenToTheLastOneVisited)
{
    button("btnReset")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_F6);
    EXPECT_EQ(focusedCell(), 1);
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_EQ(focusedCell(), 13);
    press(Qt::Key_F6);
    EXPECT_EQ(focusName(), "btnReset");
    press(Qt::Key_F6);
    EXPECT_EQ(focusedCell(), 13);
}

struct MoveCase {
    int from;
    Qt::Key key;
    int to;
};

class BoardMoveTest : public BoardKeysTest, public ::testing::WithParamInterface<MoveCase> {};

// The arrows stop at the board's edges, as in a grid; Home and End stay in the row.
TEST_P(BoardMoveTest, MovesOverTheRowsOfTenAndStopsAtTheEdges)
{
    const MoveCase& c = GetParam();
    goTo(c.from);
    press(c.key);
    EXPECT_EQ(focusedCell(), c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, BoardMoveTest,
    ::testing::Values(MoveCase{1, Qt::Key_Left, 1}, MoveCase{1, Qt::Key_Up, 1},
                      MoveCase{5, Qt::Key_Right, 6}, MoveCase{5, Qt::Key_Left, 4},
                      MoveCase{10, Qt::Key_Right, 10}, MoveCase{11, Qt::Key_Left, 11},
                      MoveCase{5, Qt::Key_Down, 15}, MoveCase{25, Qt::Key_Up, 15},
                      // over the band of the board's caption, between the two blocks
                      MoveCase{37, Qt::Key_Down, 47}, MoveCase{47, Qt::Key_Up, 37},
                      MoveCase{76, Qt::Key_Down, 76}, MoveCase{80, Qt::Key_Right, 80},
                      MoveCase{34, Qt::Key_Home, 31}, MoveCase{34, Qt::Key_End, 40},
                      MoveCase{71, Qt::Key_Home, 71}, MoveCase{80, Qt::Key_End, 80}));

struct LeaveCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};

class BoardLeaveTest : public BoardKeysTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(BoardLeaveTest, GivesTheFocusBackToTheControlThatHadIt)
{
    const LeaveCase& c = GetParam();
    checkBox("CheckBox1")->setFocus(Qt::TabFocusReason);
    goTo(23);
    press(c.key, c.mods);
    EXPECT_EQ(focusName(), "CheckBox1");
    EXPECT_EQ(focusedCell(), 0);
}

TEST_P(BoardLeaveTest, WithNoControlFocusedBeforeGoesToTheFirstUsableInTheTabOrder)
{
    const LeaveCase& c = GetParam();
    pick({5});
    // A draw takes the focus from Play and gives it back at its end; during it New Game is
    // disabled, so the first usable control is Exit.
    services.atPump(3, [&] {
        ASSERT_EQ(QApplication::focusWidget(), nullptr);
        press(Qt::Key_F6);
        EXPECT_EQ(focusedCell(), 1);
        press(c.key, c.mods);
        EXPECT_EQ(focusName(), "BitBtn1");
    });
    form->onPlayClicked();
    EXPECT_EQ(services.pumps(), 40);
    EXPECT_EQ(focusName(), "btnPlay");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BoardLeaveTest,
    ::testing::Values(LeaveCase{"F6", Qt::Key_F6, Qt::NoModifier},
                      LeaveCase{"Escape", Qt::Key_Escape, Qt::NoModifier},
                      LeaveCase{"Tab", Qt::Key_Tab, Qt::NoModifier},
                      LeaveCase{"ShiftTab", Qt::Key_Backtab, Qt::ShiftModifier}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// ---- picks from the keyboard are clicks ----

struct PickCase {
    const char* name;
    Qt::Key key;
    std::vector<int> before;  // picked by clicks first
    bool afterADraw;
    int number;
    std::vector<std::string> calls;
    CellState state;
};

class BoardPickTest : public BoardKeysTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(BoardPickTest, PicksOrIsRefusedExactlyAsAClick)
{
    const PickCase& c = GetParam();
    for (int n : c.before)
        form->onCellClicked(n);
    if (c.afterADraw)
        form->onPlayClicked();
    const CellState stateBefore = cellState(c.number);
    services.clearCalls();
    goTo(c.number);
    press(c.key);
    EXPECT_EQ(services.calls(), c.calls);
    EXPECT_EQ(cellState(c.number), c.afterADraw ? stateBefore : c.state);
    EXPECT_EQ(focusedCell(), c.number) << "a pick moved the focus off the cell";
}

const std::vector<int> fifteen{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

INSTANTIATE_TEST_SUITE_P(
    Picks, BoardPickTest,
    ::testing::Values(PickCase{"Space", Qt::Key_Space, {}, false, 23, {}, CellState::PickedA},
                      PickCase{"Return", Qt::Key_Return, {}, false, 23, {}, CellState::PickedA},
                      PickCase{"Enter", Qt::Key_Enter, {4}, false, 80, {}, CellState::PickedA},
                      PickCase{"AlreadySelected",
                               Qt::Key_Space,
                               {23},
                               false,
                               23,
                               {"beep", "message Number Already Selected"},
                               CellState::PickedA},
                      PickCase{"SixteenthPick",
                               Qt::Key_Return,
                               fifteen,
                               false,
                               44,
                               {"message You Have the MAXIMUM 15 numbers selected!"},
                               CellState::Fresh},
                      PickCase{"AfterADraw", Qt::Key_Space, {4}, true, 23, {}, CellState::Fresh}),
    [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

TEST_F(BoardKeysTest, APickFromTheKeyboardGoesToTheActiveGamesListAndLine)
{
    goTo(7);
    press(Qt::Key_Space);
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    EXPECT_EQ(labelText("LChosenA"), QStringLiteral("Chosen Numbers:  7  8"));
    EXPECT_EQ(labelText("LPlaying"), QStringLiteral("Playing 1/2"));
    EXPECT_EQ(cellState(8), CellState::PickedA);
}

TEST_F(BoardKeysTest, DuringADrawTheBoardCanBeVisitedButNothingIsPicked)
{
    pick({5});
    std::vector<std::string> during;
    services.atPump(5, [&] {
        press(Qt::Key_F6);
        press(Qt::Key_Right);
        EXPECT_EQ(focusedCell(), 2);
        services.clearCalls();
        press(Qt::Key_Space);
        during = services.calls();
    });
    form->onPlayClicked();
    EXPECT_EQ(during, std::vector<std::string>{});
    EXPECT_EQ(services.pumps(), 40);
}

// ---- the mouse and the tab chain as they were ----

TEST_F(BoardKeysTest, AClickGivesNoCellTheFocusAndTabNeverEntersTheBoard)
{
    button("btnClear")->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(cell(8), Qt::LeftButton);
    EXPECT_EQ(cellState(8), CellState::PickedA);
    EXPECT_EQ(focusName(), "btnClear");
    // Back from the board, Tab goes on along the chain from where the focus was.
    press(Qt::Key_F6);
    press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), "btnClear");
    std::vector<std::string> visited;
    for (int i = 0; i < 10; ++i) {
        press(Qt::Key_Tab);
        visited.push_back(focusName());
    }
    EXPECT_EQ(
        visited,
        (std::vector<std::string>{"btnPlay", "BitBtn1", "CheckBox1", "SpinEdit1", "btnReset",
                                  "TrackBar1", "btnPlay1", "btnPlay2", "btnClear", "btnPlay"}));
}

// ---- what assistive technology is told ----

// The focus event itself is sent only while Qt's bridge is active (accessibility_events_test).
TEST_F(BoardKeysTest, TheFocusedCellIsFocusedFocusableAndReadByItsNumberAndState)
{
    form->onCellClicked(24);
    goTo(14);
    press(Qt::Key_Down);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(cell(24));
    EXPECT_TRUE(iface->state().focused);
    EXPECT_TRUE(iface->state().focusable);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("24"));
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("picked on card A"));
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(cell(14))->state().focused);
}

// A screen reader clicks at the middle of what a cell reports as its place on the screen.
TEST_F(BoardKeysTest, EveryCellReportsItsOwnPlaceOnTheScreen)
{
    form->move(37, 51);
    QTest::qWait(0);
    for (int n = 1; n <= BoardNumbers; ++n) {
        SCOPED_TRACE(n);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(cell(n));
        const QRect onScreen(cell(n)->mapToGlobal(QPoint(0, 0)), cell(n)->size());
        EXPECT_EQ(iface->rect(), onScreen);
        EXPECT_EQ(form->childAt(form->mapFromGlobal(iface->rect().center())), cell(n));
    }
}

}  // namespace
}  // namespace zelvora
