// SPDX-License-Identifier: MIT
// New Game, Reset, Game 1, Game 2, Exit, the speed slider, F1, and which control can be used
// in each state of the game.

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/ui/enable_order_recorder.h"
#include "tests/ui/form_fixture.h"

namespace zelvora {
namespace {

// Drives the form by its slots, by mouse clicks and by key events, then checks three things
// against each other: the widgets, the game state in `game`, and the list of outside calls that
// `services` records. A draw runs to its end inside onPlayClicked, so a look at the middle of one
// has to be hung on atPump before Play is called. Most tests that compare calls clear the list
// just before the command, to leave out what their setup recorded. Tests that send keys by focus
// first make the window active, since without that no widget has the focus.
class CommandsTest : public FormTest {};

// ---- which control can be used when ----

// The controls of the table, in its order: Play, New Game, Reset, Game 1, Game 2, bet box,
// Play Game 3, Sound, slider, Exit, Payout, Help, Game 1 list, Game 2 list.
using Enabling = std::vector<bool>;

class EnablingTest : public CommandsTest {
protected:
    // Only reads, so it can be called at any point, also from inside a running draw. The result
    // has no names in it: position is all that ties a value to its column.
    Enabling observe() const
    {
        auto* bar = form->menuBar();
        // The order here must match the rows of the table in the test below; a control added in
        // one place needs its column in the other. Menu bar action 0 is Payout and action 1 is
        // Help.
        return {button("btnPlay")->isEnabled(),
                button("btnClear")->isEnabled(),
                button("btnReset")->isEnabled(),
                button("btnPlay1")->isEnabled(),
                button("btnPlay2")->isEnabled(),
                betBox()->isEnabled(),
                checkBox("chkGame3")->isEnabled(),
                checkBox("CheckBox1")->isEnabled(),
                slider()->isEnabled(),
                button("BitBtn1")->isEnabled(),
                bar->actions().at(0)->isEnabled(),
                bar->actions().at(1)->isEnabled(),
                label("LChosenA")->isEnabled(),
                label("LChosenB")->isEnabled()};
    }
};

TEST_F(EnablingTest, TheTableHoldsInEveryStateOfTheGame)
{
    const bool on = true;
    const bool off = false;
    // state: Play, New, Reset, G1, G2, bet, G3 box, Sound, slider, Exit, Payout, Help, listA, listB
    const std::map<std::string, Enabling> table{
        {"1 at start", {on, on, on, on, off, on, on, on, on, on, on, on, on, off}},
        {"2 after a pick", {on, on, on, on, on, on, off, on, on, on, on, on, on, off}},
        {"2b after a pick, Game 2 active",
         {on, on, on, on, on, on, off, on, on, on, on, on, off, on}},
        {"3 during a draw", {off, off, off, off, off, off, off, on, on, on, on, on, on, on}},
        {"4 after a draw", {on, on, on, off, off, on, off, on, on, on, on, on, on, on}},
        {"5 after New Game", {on, on, on, on, off, on, on, on, on, on, on, on, on, off}},
    };
    // Filled along one single run, each state reached from the one before, so the steps cannot be
    // reordered. Game 2, for instance, can be chosen only because 5 was picked first.
    std::map<std::string, Enabling> seen;
    seen["1 at start"] = observe();
    pick({5});
    seen["2 after a pick"] = observe();
    form->onSelectGame2Clicked();
    pick({6});
    seen["2b after a pick, Game 2 active"] = observe();
    // Registered before Play, because the 40 pumps of the draw all happen inside onPlayClicked;
    // the look is taken at pump 9.
    services.atPump(9, [&] { seen["3 during a draw"] = observe(); });
    form->onPlayClicked();
    seen["4 after a draw"] = observe();
    form->onNewGameClicked();
    seen["5 after New Game"] = observe();
    // Whole maps are compared, so a state that was not observed, such as a pump callback that did
    // not run, fails as a missing key.
    EXPECT_EQ(seen, table);
}

TEST_F(EnablingTest, PlayGame3BoxKeepsItsStateThroughADrawWithNoPicks)
{
    // The box depends on card 3 being empty, not on a draw running. With no picks card 3 stays
    // empty, so the box is usable in the draw and after it, while the locked board turns Game 1
    // off. Game 2 was off from the start, as card 1 holds nothing.
    services.atPump(3, [&] { EXPECT_TRUE(checkBox("chkGame3")->isEnabled()); });
    form->onPlayClicked();
    EXPECT_TRUE(checkBox("chkGame3")->isEnabled());
    EXPECT_FALSE(button("btnPlay1")->isEnabled());
    EXPECT_FALSE(button("btnPlay2")->isEnabled());
}

TEST_F(EnablingTest, SameRulesInTermsOfTheGameState)
{
    // Checks the same controls as the table, but derives the expected values from the game state.
    // After picking 3, cards 1 and 3 hold one number each: Game 2 goes on and the Game 3 box goes
    // off. SCOPED_TRACE puts the name of the state into a failure, since the same lines run five
    // times.
    const auto check = [this](const char* when) {
        SCOPED_TRACE(when);
        // A reference, not a copy: each call of the lambda reads the state as it is at that
        // moment.
        const GameState& g = game;
        EXPECT_EQ(button("btnPlay1")->isEnabled(), !g.boardLocked());
        EXPECT_EQ(button("btnPlay2")->isEnabled(), !g.boardLocked() && g.card(1).count >= 1);
        EXPECT_EQ(checkBox("chkGame3")->isEnabled(), g.card(3).count == 0);
        // Last: outside a draw the probe resets the stake, which no rule here depends on.
        EXPECT_EQ(button("btnPlay")->isEnabled(), !drawRuns());
    };
    check("start");
    pick({3});
    check("pick");
    services.atPump(2, [&] { check("draw"); });
    form->onPlayClicked();
    check("after draw");
    form->onNewGameClicked();
    check("new game");
}

// ---- the speed slider ----

struct SliderCase {
    int position;
    bool soundAfter;
};

class SliderTest : public CommandsTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderTest, PositionSetsTheDelayAndTheSoundBoxByTheRule)
{
    const SliderCase& c = GetParam();
    // Set to the opposite of what is expected, so the slider has to change the box itself. For 299
    // the box starts ticked and must end unticked; if it started as expected, the test would pass
    // with no rule at all.
    checkBox("CheckBox1")->setChecked(!c.soundAfter);
    slider()->setValue(c.position);
    EXPECT_EQ(game.revealDelayMs(), c.position);
    EXPECT_EQ(checkBox("CheckBox1")->isChecked(), c.soundAfter);
    EXPECT_EQ(game.soundOn(), c.soundAfter);
}

// 299 and 300 are the two sides of the sound rule's limit; 1 and 1000 are the ends of the slider's
// range. None equals the starting 500, so setValue is a real change in each case.
INSTANTIATE_TEST_SUITE_P(Positions, SliderTest,
                         ::testing::Values(SliderCase{1, false}, SliderCase{299, false},
                                           SliderCase{300, true}, SliderCase{301, true},
                                           SliderCase{1000, true}));

TEST_F(CommandsTest, AtStartTheSliderShows500WhileTheDelayIs400)
{
    // The slider's starting position is not carried into the game: the delay stays 400 until the
    // slider is moved. The 40 recorded pauses show that the draw uses the game's delay and not the
    // position on display.
    EXPECT_EQ(slider()->value(), 500);
    EXPECT_EQ(game.revealDelayMs(), 400);
    EXPECT_TRUE(checkBox("CheckBox1")->isChecked());
    EXPECT_TRUE(game.soundOn());
    EXPECT_TRUE(game.playGame3());
    pick({5});
    form->onPlayClicked();
    EXPECT_EQ(services.count("pause 400"), 40);
}

TEST_F(CommandsTest, SoundUntickedByHandIsTickedAgainByAnySliderMoveFrom300Up)
{
    for (int position : {300, 650, 1000}) {
        SCOPED_TRACE(position);
        // Each pass begins with the box ticked, at first by default and later by the slider move
        // of the pass before, so one click unticks it.
        QTest::mouseClick(checkBox("CheckBox1"), Qt::LeftButton);
        EXPECT_FALSE(game.soundOn());
        // QSlider signals only a changed value, so setting the present position would not count as
        // a move. From 500 the positions run 300, 650, 1000, each different from the last, and
        // each is set as it stands.
        slider()->setValue(position == slider()->value() ? position - 1 : position);
        EXPECT_TRUE(checkBox("CheckBox1")->isChecked());
        EXPECT_TRUE(game.soundOn());
    }
}

TEST_F(CommandsTest, KeysOnTheSliderChangeItLikeTheMouse)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    slider()->setFocus();
    QTest::keyClick(slider(), Qt::Key_Home);
    EXPECT_EQ(game.revealDelayMs(), 1);
    EXPECT_FALSE(checkBox("CheckBox1")->isChecked());
    QTest::keyClick(slider(), Qt::Key_End);
    EXPECT_EQ(game.revealDelayMs(), 1000);
    EXPECT_TRUE(checkBox("CheckBox1")->isChecked());
    // Only the direction and the agreement with the delay are checked here; the exact size of a
    // step belongs to the next test.
    QTest::keyClick(slider(), Qt::Key_Left);
    EXPECT_EQ(game.revealDelayMs(), slider()->value());
    EXPECT_LT(slider()->value(), 1000);
}

// An arrow or a page is a step a player notices; from the start, Left five times turns the
// sound off. The range stays 1 to 1000.
TEST_F(CommandsTest, TheSlidersKeysMoveItInStepsAPlayerNotices)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    slider()->setFocus();
    // Each position follows from the one before it, so the order matters. An arrow is 50 and a
    // page 250: 500 to 450, back to 500, then 250. The second PageDown in a row would reach 0 and
    // stops at 1, so Right then gives 51, not 50.
    const struct {
        Qt::Key key;
        int position;
    } steps[] = {{Qt::Key_Left, 450},   {Qt::Key_Right, 500},    {Qt::Key_PageDown, 250},
                 {Qt::Key_PageUp, 500}, {Qt::Key_PageDown, 250}, {Qt::Key_PageDown, 1},
                 {Qt::Key_Right, 51},   {Qt::Key_End, 1000},     {Qt::Key_Right, 1000}};
    for (const auto& step : steps) {
        QTest::keyClick(slider(), step.key);
        EXPECT_EQ(slider()->value(), step.position) << step.key;
        EXPECT_EQ(game.revealDelayMs(), step.position) << step.key;
    }
    // Four steps of 50 from 500 end at 300, which still counts as sound on; the fifth gives 250
    // and unticks the box.
    slider()->setValue(500);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(slider(), Qt::Key_Left);
    EXPECT_TRUE(checkBox("CheckBox1")->isChecked());
    QTest::keyClick(slider(), Qt::Key_Left);
    EXPECT_FALSE(checkBox("CheckBox1")->isChecked());
    EXPECT_EQ(slider()->minimum(), 1);
    EXPECT_EQ(slider()->maximum(), 1000);
}

TEST_F(CommandsTest, MouseOnTheSliderChangesItToo)
{
    // A click 3 pixels from the left end lies well below the handle at 500. How far the handle
    // moves for it depends on the style, so the test asks only for a lower value and a delay that
    // follows it.
    QTest::mouseClick(slider(), Qt::LeftButton, {}, QPoint(3, slider()->height() / 2));
    EXPECT_LT(slider()->value(), 500);
    EXPECT_EQ(game.revealDelayMs(), slider()->value());
}

TEST_F(CommandsTest, PlayGame3BoxWritesTheOptionWhileItCanChange)
{
    QTest::mouseClick(checkBox("chkGame3"), Qt::LeftButton);
    EXPECT_FALSE(game.playGame3());
    QTest::mouseClick(checkBox("chkGame3"), Qt::LeftButton);
    EXPECT_TRUE(game.playGame3());
    pick({2});
    // The pick of 2 put a number on card 3 and so disabled the box; a click on a disabled widget
    // does nothing and the option stays true.
    QTest::mouseClick(checkBox("chkGame3"), Qt::LeftButton);
    EXPECT_TRUE(game.playGame3());
}

// Only Tab moves the focus off a push button: a stray arrow at Play, where a draw leaves the
// focus, must not walk to Exit, which Space would then press.
TEST_F(CommandsTest, ArrowsDoNotMoveTheFocusOffAPushButton)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (const char* name : {"btnPlay", "btnClear", "BitBtn1", "btnReset", "btnPlay1"}) {
        QWidget* button = form->findChild<QWidget*>(name);
        ASSERT_NE(button, nullptr) << name;
        button->setFocus();
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up}) {
            // Sent to whatever has the focus, not to the button, so an arrow that did move it
            // would make the following keys act from the new place, as for a player.
            QTest::keyClick(QApplication::focusWidget(), key);
            EXPECT_EQ(QApplication::focusWidget(), button) << name << " " << key;
        }
    }
    // The loop ends on btnPlay1. Tab has to leave it, which shows that keys can move the focus
    // here and that the arrows did not stay put merely because no key works.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), form->findChild<QWidget*>("btnPlay1"));
}

// ---- Reset ----

TEST_F(CommandsTest, ResetAfterADrawBeepsRestoresTheStakeAndKeepsTheCardsAndTheLock)
{
    pick({5, 6});
    betBox()->setValue(50);
    form->onPlayClicked();
    // A copy of the card as the draw left it, to compare after Reset and again after the second
    // draw.
    const Card cards = game.card(1);
    services.clearCalls();
    QTest::mouseClick(button("btnReset"), Qt::LeftButton);
    EXPECT_EQ(services.calls(), std::vector<std::string>{"beep"});
    EXPECT_EQ(game.stake(), 1000);
    EXPECT_EQ(labelText("LWinLoss"), "  STAKE $1000");
    EXPECT_EQ(game.card(1), cards);
    EXPECT_TRUE(game.boardLocked());
    EXPECT_FALSE(button("btnPlay1")->isEnabled());
    // The board is still locked, yet Play works: it draws again for the same card, and the line
    // with $50 shows that Reset left the bet alone too.
    form->onPlayClicked();
    EXPECT_EQ(game.card(1), cards);
    EXPECT_EQ(labelText("Lhit"), "Deduct $50 for EACH game");
}

// Without a draw the board was not locked, and Reset does not lock it, so the third pick lands on
// card 1 beside the two kept ones.
TEST_F(CommandsTest, ResetWithPicksAndNoDrawKeepsThePicksAndPickingGoesOn)
{
    pick({5, 6});
    form->onResetClicked();
    EXPECT_EQ(labelText("LWinLoss"), "  STAKE $1000");
    EXPECT_EQ(game.card(1).count, 2);
    pick({7});
    EXPECT_EQ(game.card(1).count, 3);
    EXPECT_EQ(cellState(7), CellState::PickedA);
}

// ---- New Game ----

TEST_F(CommandsTest, NewGameKeepsStakeBetSliderDelayAndTicksWithoutABeep)
{
    pick({5});
    betBox()->setValue(7);
    // Moved before the sound box is ticked, because 250 is below 300 and unticks it. The tick set
    // by hand afterwards must survive New Game, which shows that New Game does not apply the
    // slider's rule again.
    slider()->setValue(250);
    checkBox("CheckBox1")->setChecked(true);
    form->onPlayClicked();
    const int stake = game.stake();
    const QString stakeLine = labelText("LWinLoss");
    services.clearCalls();
    QTest::mouseClick(button("btnClear"), Qt::LeftButton);
    EXPECT_TRUE(services.calls().empty());
    EXPECT_EQ(game.stake(), stake);
    EXPECT_EQ(labelText("LWinLoss"), stakeLine);
    EXPECT_EQ(betBox()->value(), 7);
    EXPECT_EQ(slider()->value(), 250);
    EXPECT_EQ(game.revealDelayMs(), 250);
    EXPECT_TRUE(checkBox("CheckBox1")->isChecked());
    EXPECT_TRUE(checkBox("chkGame3")->isChecked());
    EXPECT_FALSE(game.boardLocked());
    EXPECT_EQ(game.card(3).count, 0);
    EXPECT_FALSE(button("btnPlay2")->isEnabled());
    EXPECT_TRUE(checkBox("chkGame3")->isEnabled());
    // Card 1 was emptied, so Game 2 had to wait for a number again; this pick enables it and, by
    // filling card 3, disables the Game 3 box.
    pick({9});
    EXPECT_TRUE(button("btnPlay2")->isEnabled());
    EXPECT_FALSE(checkBox("chkGame3")->isEnabled());
}

// New Game gives back the Play Game 3 box before it unlocks the board, and Game 1 after it.
TEST_F(CommandsTest, NewGameEnablesTheGame3BoxBeforeNewGameAndGame1After)
{
    pick({5});
    form->onPlayClicked();
    services.clearCalls();
    // Created after the draw, so that only the changes made by New Game are recorded. Each line
    // holds the control, its new state and whether the board was locked at that moment. The bet
    // box, Reset, Play and Game 2 are watched as well and must give no line, as their state does
    // not change.
    EnableOrderRecorder order(game,
                              {betBox(), checkBox("chkGame3"), button("btnReset"),
                               button("btnPlay"), button("btnPlay1"), button("btnPlay2")});
    form->onNewGameClicked();
    EXPECT_EQ(order.lines, (std::vector<std::string>{"chkGame3 on locked", "btnPlay1 on open"}));
    EXPECT_TRUE(services.calls().empty());
}

TEST_F(CommandsTest, NewGameWithUntickedGame3KeepsItUnticked)
{
    // New Game makes the box usable again but does not tick it: the option belongs to the player,
    // as the stake and the bet do.
    checkBox("chkGame3")->setChecked(false);
    pick({9});
    form->onNewGameClicked();
    EXPECT_FALSE(checkBox("chkGame3")->isChecked());
    EXPECT_FALSE(game.playGame3());
}

// ---- Game 1 and Game 2 ----

TEST_F(CommandsTest, Game1WhileActiveBeepsAndChangesNothingElse)
{
    pick({5});
    // A copy of the whole state; comparing it afterwards catches a change in any part that
    // GameState's equality looks at, not just in the active game.
    const GameState before = game;
    services.clearCalls();
    QTest::mouseClick(button("btnPlay1"), Qt::LeftButton);
    EXPECT_EQ(services.calls(), std::vector<std::string>{"beep"});
    EXPECT_EQ(game, before);
    EXPECT_TRUE(label("LChosenA")->isEnabled());
    EXPECT_FALSE(label("LChosenB")->isEnabled());
}

TEST_F(CommandsTest, SwitchingGamesSendsLaterPicksToTheChosenCard)
{
    pick({5, 9});
    services.clearCalls();
    QTest::mouseClick(button("btnPlay2"), Qt::LeftButton);
    EXPECT_EQ(services.calls(), std::vector<std::string>{"beep"});
    EXPECT_FALSE(label("LChosenA")->isEnabled());
    EXPECT_TRUE(label("LChosenB")->isEnabled());
    pick({40});
    QTest::mouseClick(button("btnPlay1"), Qt::LeftButton);
    pick({12});
    // Slots count from 1. Card 1 receives 5, 9, 12 and card 2 receives 40, while card 3 collects
    // the picks of both games in the order they were made: 5, 9, 40, 12. So 40 is its third and 12
    // its fourth.
    EXPECT_EQ(game.card(1).slot(3), 12);
    EXPECT_EQ(game.card(2).count, 1);
    EXPECT_EQ(game.card(2).slot(1), 40);
    EXPECT_EQ(game.card(3).slot(3), 40);
    EXPECT_EQ(game.card(3).slot(4), 12);
    EXPECT_EQ(labelText("LChosenA"), "Chosen Numbers:  5  9  12");
    EXPECT_EQ(labelText("LChosenB"), "Chosen Numbers:  40");
    EXPECT_EQ(cellState(40), CellState::PickedB);
    EXPECT_EQ(cellState(12), CellState::PickedA);
}

// Reset, Game 1 and Game 2 beep before they act: at the beep the window still shows what was.
struct BeepFirstCase {
    const char* what;
    std::function<void(CommandsTest&)> setup;
    std::function<void(GameWindow&)> command;
    std::string atBeep;  // stake line and whether each list is enabled, at the beep
};

class BeepFirstTest : public CommandsTest, public ::testing::WithParamInterface<int> {};

std::vector<BeepFirstCase> beepFirstCases()
{
    // Each setup leaves a state that its command visibly changes. For Reset, the second draw takes
    // the stake to $999, so a stake restored too early would show as $1000. For Game 1, Game 2 is
    // made active first, so that list A is off at the beep.
    return {
        {"Reset",
         [](CommandsTest& t) {
             t.pick({5});
             t.form->onPlayClicked();
             t.form->onResetClicked();
             t.form->onPlayClicked();
         },
         [](GameWindow& f) { f.onResetClicked(); }, "beep   STAKE $999 A on B on"},
        {"Game 1",
         [](CommandsTest& t) {
             t.pick({5});
             t.form->onSelectGame2Clicked();
         },
         [](GameWindow& f) { f.onSelectGame1Clicked(); }, "beep   STAKE: $ 1000 A off B on"},
        {"Game 2", [](CommandsTest& t) { t.pick({5}); },
         [](GameWindow& f) { f.onSelectGame2Clicked(); }, "beep   STAKE: $ 1000 A on B off"},
    };
}

TEST_P(BeepFirstTest, TheBeepComesBeforeTheCommandActs)
{
    const BeepFirstCase c = beepFirstCases()[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(c.what);
    c.setup(*this);
    services.clearCalls();
    // The probe's text is added to a call at the moment it is recorded, which fixes what the
    // window showed at the beep. The two spaces that start the stake line explain the wide gap
    // after "beep" in the expected texts.
    services.setProbe([this] {
        return labelText("LWinLoss").toStdString()
            + (label("LChosenA")->isEnabled() ? " A on" : " A off")
            + (label("LChosenB")->isEnabled() ? " B on" : " B off");
    });
    c.command(*form);
    // Fatal on purpose: front() on an empty list is undefined, so the test must stop here if
    // nothing was recorded.
    ASSERT_EQ(services.calls().size(), 1U);
    EXPECT_EQ(services.calls().front(), c.atBeep);
}

// The parameter is an index into beepFirstCases(). Range leaves out its upper end, so this gives
// 0, 1 and 2; a case added there runs only if the 3 is raised with it.
INSTANTIATE_TEST_SUITE_P(Commands, BeepFirstTest, ::testing::Range(0, 3));

TEST_F(CommandsTest, Game2RefusedWithAnEmptyGame1CardBeepsThenTells)
{
    const QString listA = labelText("LChosenA");
    form->onSelectGame2Clicked();
    // The beep comes before the check for a number on card 1, so a refused switch sounds as well,
    // and the message follows it.
    EXPECT_EQ(services.calls(),
              (std::vector<std::string>{
                  "beep", "message You must have at least one number selected in game 1"}));
    EXPECT_EQ(game.activeGame(), 1);
    EXPECT_TRUE(label("LChosenA")->isEnabled());
    EXPECT_FALSE(label("LChosenB")->isEnabled());
}

// ---- Exit, help, destruction ----

TEST_F(CommandsTest, ExitClosesTheWindowAndDestructionSendsTheQuitRequest)
{
    QTest::mouseClick(button("BitBtn1"), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(services.calls().empty());
    // Closing only hides the window. Destroying it here, while `services` is still alive, lets the
    // test read the request that the destructor sends.
    form.reset();
    EXPECT_EQ(services.calls(), std::vector<std::string>{"quitHelp"});
}

TEST_F(CommandsTest, MenuCommandsOpenTheirDocumentsEachTime)
{
    auto* bar = form->menuBar();
    // Help is triggered twice, with Payout between, to show that a document opened before is
    // opened again.
    bar->actions().at(1)->trigger();
    bar->actions().at(0)->trigger();
    bar->actions().at(1)->trigger();
    EXPECT_EQ(
        services.calls(),
        (std::vector<std::string>{"help Zelvora.hlp", "help Payout.hlp", "help Zelvora.hlp"}));
}

TEST_F(CommandsTest, F1AsksForContext0OnlyWhileAMenuBarItemIsHighlighted)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    button("btnPlay")->setFocus();
    QTest::keyClick(button("btnPlay"), Qt::Key_F1);
    EXPECT_TRUE(services.calls().empty());
    auto* bar = form->menuBar();
    // The pointer resting on an item lights it, but the menu is not in use: F1 does nothing.
    QTest::mouseMove(form->windowHandle(),
                     bar->mapTo(form.get(), bar->actionGeometry(bar->actions().at(1)).center()));
    // Makes sure the pointer really lit the item; otherwise the silence after F1 would prove
    // nothing about a lit one.
    ASSERT_NE(bar->activeAction(), nullptr);
    QTest::keyClick(form->windowHandle(), Qt::Key_F1);
    EXPECT_TRUE(services.calls().empty());
    // Takes the pointer off the menu bar, so that the item found active after Alt was highlighted
    // by the key and not by the pointer.
    QTest::mouseMove(form->windowHandle(), button("btnPlay")->mapTo(form.get(), QPoint(5, 5)));
    // Alt enters the menu bar from the keyboard and highlights its first item.
    QTest::keyClick(form->windowHandle(), Qt::Key_Alt);
    ASSERT_NE(bar->activeAction(), nullptr);
    QTest::keyClick(form->windowHandle(), Qt::Key_F1);
    EXPECT_EQ(services.calls(), std::vector<std::string>{"helpContext 0"});
    // Leaves the menu bar, so that the next part starts with no item in use.
    QTest::keyClick(form->windowHandle(), Qt::Key_Escape);

    // An item held down with the mouse is in use too; letting go then runs its command.
    services.clearCalls();
    // Events sent to the window handle use window coordinates, so the middle of the item is mapped
    // from the menu bar to the form.
    const QPoint help = bar->mapTo(form.get(), bar->actionGeometry(bar->actions().at(1)).center());
    QTest::mousePress(form->windowHandle(), Qt::LeftButton, {}, help);
    QTest::keyClick(form->windowHandle(), Qt::Key_F1);
    QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, {}, help);
    // The order matters: F1 is answered while the button is still down, and the item's own command
    // runs only at the release.
    EXPECT_EQ(services.calls(), (std::vector<std::string>{"helpContext 0", "help Zelvora.hlp"}));
}

}  // namespace
}  // namespace zelvora

namespace zelvora {
namespace {

// ---- keyboard accelerators ----

struct AcceleratorCase {
    Qt::Key key;
    bool pickFirst;
    std::vector<std::string> calls;
};

// The window active, as a player's keys need it.
class KeyboardTest : public CommandsTest {
public:
    void SetUp() override
    {
        // The base class comes first, since the form used below has to exist. A failed ASSERT in
        // SetUp keeps the test body from running, so no test sends keys to an inactive window.
        CommandsTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // A mnemonic acts at once, before the key event returns: no animation to wait for, so
    // input that follows straight after finds its command done.
    void altKey(QWidget* target, Qt::Key key) { QTest::keyClick(target, key, Qt::AltModifier); }
};

// Plain TEST_F tests below use this fixture too. They have no parameter, so they must not call
// GetParam().
class AcceleratorTest : public KeyboardTest,
                        public ::testing::WithParamInterface<AcceleratorCase> {};

TEST_P(AcceleratorTest, AltWithTheUnderlinedCharacterRunsTheCommand)
{
    const AcceleratorCase& c = GetParam();
    if (c.pickFirst)
        pick({5});
    button("btnClear")->setFocus();
    services.clearCalls();
    // The key goes to New Game, which has the focus, and not to the button it is meant for: the
    // accelerator has to work from elsewhere in the window.
    altKey(QApplication::focusWidget(), c.key);
    EXPECT_EQ(services.calls(), c.calls);
}

// An empty list has two meanings here. Alt+2 without a pick does nothing, not even the beep and
// message of a refusal. Alt+N does run, but New Game makes no outside call; AltNStartsANewGame
// checks its effect on the cards.
INSTANTIATE_TEST_SUITE_P(Keys, AcceleratorTest,
                         ::testing::Values(AcceleratorCase{Qt::Key_T, false, {"help Payout.hlp"}},
                                           AcceleratorCase{Qt::Key_H, false, {"help Zelvora.hlp"}},
                                           AcceleratorCase{Qt::Key_R, false, {"beep"}},
                                           AcceleratorCase{Qt::Key_1, false, {"beep"}},
                                           // Game 2 is disabled until Game 1 holds a number.
                                           AcceleratorCase{Qt::Key_2, false, {}},
                                           AcceleratorCase{Qt::Key_2, true, {"beep"}},
                                           AcceleratorCase{Qt::Key_N, true, {}}));

TEST_F(AcceleratorTest, AltPPlaysAndAltXCloses)
{
    pick({5});
    button("btnClear")->setFocus();
    altKey(QApplication::focusWidget(), Qt::Key_P);
    // The full 40 pumps are there as soon as altKey returns, so the whole draw ran within the key
    // press. Exit comes last because it closes the window.
    EXPECT_EQ(services.pumps(), 40);
    altKey(QApplication::focusWidget(), Qt::Key_X);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(AcceleratorTest, AltNStartsANewGame)
{
    pick({5});
    button("btnPlay")->setFocus();
    altKey(QApplication::focusWidget(), Qt::Key_N);
    EXPECT_EQ(game.card(3).count, 0);
    EXPECT_EQ(cellState(5), CellState::Fresh);
}

// Qt's own mnemonic clicked 100 ms late, so a pick made at once went on Game 1's card.
TEST_F(KeyboardTest, APickStraightAfterAlt2GoesOnGame2sCard)
{
    pick({5});
    button("btnClear")->setFocus();
    altKey(QApplication::focusWidget(), Qt::Key_2);
    QTest::mouseClick(cell(9), Qt::LeftButton);
    EXPECT_EQ(cellState(9), CellState::PickedB);
    EXPECT_EQ(game.card(2).count, 1);
    altKey(QApplication::focusWidget(), Qt::Key_1);
    QTest::mouseClick(cell(10), Qt::LeftButton);
    EXPECT_EQ(cellState(10), CellState::PickedA);
}

// Enter and Return press the button that has the focus, the keypad's Enter too; with a
// modifier, or held down and repeating, they press nothing more.
struct EnterCase {
    const char* name;
    const char* button;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<std::string> calls;
};

class EnterKeyTest : public KeyboardTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterKeyTest, PressesTheFocusedButton)
{
    const EnterCase& c = GetParam();
    // Needed for the Game 2 case: without a number on card 1 its button is disabled, and a
    // disabled widget cannot take the focus.
    pick({5});
    button(c.button)->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), button(c.button));
    services.clearCalls();
    QTest::keyClick(button(c.button), c.key, c.modifiers);
    EXPECT_EQ(services.calls(), c.calls);
}

// The keypad modifier only tells where the key sits, so it does not stop the press, while Control
// and Alt do.
INSTANTIATE_TEST_SUITE_P(
    Keys, EnterKeyTest,
    ::testing::Values(
        EnterCase{"ReturnOnReset", "btnReset", Qt::Key_Return, Qt::NoModifier, {"beep"}},
        EnterCase{"KeypadEnterOnReset", "btnReset", Qt::Key_Enter, Qt::KeypadModifier, {"beep"}},
        EnterCase{"ReturnOnGame1", "btnPlay1", Qt::Key_Return, Qt::NoModifier, {"beep"}},
        EnterCase{"EnterOnGame2", "btnPlay2", Qt::Key_Enter, Qt::NoModifier, {"beep"}},
        EnterCase{"ControlReturn", "btnReset", Qt::Key_Return, Qt::ControlModifier, {}},
        EnterCase{"AltReturn", "btnReset", Qt::Key_Return, Qt::AltModifier, {}}),
    [](const ::testing::TestParamInfo<EnterCase>& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, ReturnOnAFocusedPlayPlaysAndOnExitCloses)
{
    pick({5});
    button("btnPlay")->setFocus();
    QTest::keyClick(button("btnPlay"), Qt::Key_Return);
    EXPECT_EQ(services.pumps(), 40);
    // The draw gives Play the focus back: Return plays again.
    ASSERT_EQ(QApplication::focusWidget(), button("btnPlay"));
    QTest::keyClick(button("btnPlay"), Qt::Key_Enter, Qt::KeypadModifier);
    // The pump count runs on over both draws: 40 and 40 make 80.
    EXPECT_EQ(services.pumps(), 80);
    button("btnClear")->setFocus();
    QTest::keyClick(button("btnClear"), Qt::Key_Return);
    EXPECT_EQ(game.card(3).count, 0);
    button("BitBtn1")->setFocus();
    QTest::keyClick(button("BitBtn1"), Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(KeyboardTest, AHeldReturnPressesOnce)
{
    button("btnReset")->setFocus();
    QTest::keyPress(button("btnReset"), Qt::Key_Return);
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as an auto-repeat, as the system sends while a key is
        // held. It is built by hand because QTest::keyPress sends an ordinary first press.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(button("btnReset"), &repeat);
    }
    QTest::keyRelease(button("btnReset"), Qt::Key_Return);
    EXPECT_EQ(services.count("beep"), 1);
}

// Return keeps its meaning elsewhere: in the bet box it presses no button.
TEST_F(KeyboardTest, ReturnInTheBetBoxPressesNothing)
{
    pick({5});
    betBox()->setFocus();
    services.clearCalls();
    // A number is picked, so a draw would be possible; no recorded call and no pump together show
    // that neither Reset nor Play was pressed.
    QTest::keyClick(betBox(), Qt::Key_Return);
    EXPECT_TRUE(services.calls().empty());
    EXPECT_EQ(services.pumps(), 0);
}

// A bet typed into the box and never left: Play's disabling of the box applies the clamp.
TEST_F(AcceleratorTest, PlayFromTheKeyboardWhileTheBetBoxHoldsAnOutOfRangeText)
{
    pick({5});
    betBox()->setFocus();
    // Selected so that the typed text replaces the present bet instead of being inserted beside
    // it.
    betBox()->lineEdit()->selectAll();
    // The keys go where the keyboard sends them: to the box, which holds the focus.
    QTest::keyClicks(betBox(), "250");
    altKey(betBox(), Qt::Key_P);
    EXPECT_EQ(services.pumps(), 40);
    // The clamp must come before the draw reads the bet: 250 was typed, and both the deduction and
    // the text of the box show 100.
    EXPECT_EQ(labelText("Lhit"), "Deduct $100 for EACH game");
    EXPECT_EQ(betBox()->text(), "100");
}

}  // namespace
}  // namespace zelvora
