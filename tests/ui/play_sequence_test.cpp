// SPDX-License-Identifier: MIT
// A whole paced draw through the recording fake: the exact order of pauses, pumps, marks,
// beeps and the win sound, and what the live controls do when they act at a pump point.

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ui/enable_order_recorder.h"
#include "tests/ui/form_fixture.h"

namespace zelvora {
namespace {

// Checks a draw from start to finish by comparing the recorded service calls, the widgets and the
// game state. A draw runs to its end inside one onPlayClicked() call, so whatever must be seen or
// done midway is installed beforehand: a probe that runs as service calls are recorded, or an
// atPump() action tied to a pump number. The reveal pumps twice for each of its twenty numbers, so
// pump 2k-1 comes before the kth mark and pump 2k after it. The pump numbers chosen in the tests
// rest on that arithmetic.
class PlaySequenceTest : public FormTest {
protected:
    int drawnCells() const
    {
        int count = 0;
        for (int n = 1; n <= BoardNumbers; ++n)
            count += cellState(n) == CellState::Drawn;
        return count;
    }
    // Each line carries how many cells were in the drawn look at that call.
    void probeDrawnCount()
    {
        // The probe's text ends up after the call's own, so a pump seen after the first mark is
        // recorded as "pump d1" and no longer equals plain "pump".
        services.setProbe([this] { return "d" + std::to_string(drawnCells()); });
    }
    // Collects the length of each recorded pause in call order, including a pause made after the
    // reveal. A probe suffix does no harm, because stoi stops at the first character that is not a
    // digit: "400 d3" gives 400.
    std::vector<int> pauses() const
    {
        std::vector<int> out;
        for (const std::string& line : services.calls())
            if (line.rfind("pause ", 0) == 0)
                out.push_back(std::stoi(line.substr(6)));
        return out;
    }
    // The numbers that turned drawn, in the order the pumps saw them.
    void recordMarkOrder()
    {
        // Forty pumps cover twenty numbers. Each action scans the whole board and skips numbers
        // already stored, so a number is kept once, at the pump that first showed it. Two numbers
        // marked between the same pumps would be stored in ascending order, not in draw order.
        for (int pump = 1; pump <= 40; ++pump) {
            services.atPump(
                pump,
                [this] {
                    for (int n = 1; n <= BoardNumbers; ++n)
                        if (cellState(n) == CellState::Drawn
                            && std::find(markOrder.begin(), markOrder.end(), n) == markOrder.end())
                            markOrder.push_back(n);
                });
        }
    }
    std::vector<int> markOrder;
};

TEST_F(PlaySequenceTest, AWinningDrawMakesExactlyTheseCallsInThisOrder)
{
    const auto drawn = expectedDraw();
    pick({drawn[0]});  // one pick, one hit: three times the bet
    services.clearCalls();
    probeDrawnCount();
    recordMarkOrder();

    form->onPlayClicked();

    std::vector<std::string> want{"clockSeed d0"};
    // For k = 1 this expects "pause 400 d0", "pump d0", "pause 400 d1", "pump d1", "beep d1": the
    // cell turns between the first pump and the second pause, and the beep waits until the mark
    // has been pumped.
    for (int k = 1; k <= DrawCount; ++k) {
        const std::string before = " d" + std::to_string(k - 1);
        const std::string after = " d" + std::to_string(k);
        for (const std::string& line : {"pause 400" + before, "pump" + before, "pause 400" + after,
                                        "pump" + after, "beep" + after})
            want.push_back(line);
    }
    want.push_back("pause 200 d20");
    want.push_back("winSound d20");
    EXPECT_EQ(services.calls(), want);
    EXPECT_EQ(markOrder, std::vector<int>(drawn.begin(), drawn.end()));
    // The bet of 1 is taken and the single hit pays 3, which leaves 1002.
    EXPECT_EQ(game.stake(), 1000 - 1 + 3);
    EXPECT_EQ(labelText("Lwon"), "3");
}

TEST_F(PlaySequenceTest, StepsBeforeTheShuffleChargeLockAndDimWithTheCommandsOff)
{
    pick({4, 5});
    form->onSelectGame2Clicked();
    pick({9});
    betBox()->setValue(10);
    services.clearCalls();
    // The probe runs on later calls too, when cells have already turned drawn, so this flag limits
    // the checks to the first call. It also proves afterwards that they ran at all.
    bool checked = false;
    services.setProbe([&] {
        if (!checked) {
            checked = true;
            // At the shuffle: charged three games, locked, dimmed, the six controls off.
            EXPECT_EQ(game.stake(), 1000 - 30);
            EXPECT_TRUE(game.boardLocked());
            EXPECT_TRUE(drawRuns());
            EXPECT_EQ(labelText("LWinLoss"), "  STAKE $970");
            EXPECT_EQ(labelText("Lhit"), "Deduct $10 for EACH game");
            for (const char* name : {"btnPlay", "btnClear", "btnReset", "btnPlay1", "btnPlay2"})
                EXPECT_FALSE(button(name)->isEnabled()) << name;
            EXPECT_FALSE(betBox()->isEnabled());
            EXPECT_EQ(cellState(4), CellState::Dimmed);
            EXPECT_EQ(cellState(9), CellState::Dimmed);
        }
        return std::string();
    });
    form->onPlayClicked();
    EXPECT_TRUE(checked);
    EXPECT_EQ(services.calls().front(), "clockSeed");
}

TEST_F(PlaySequenceTest, TheWinSoundFollowsTheSettledTextsAndEndsTheDraw)
{
    const auto drawn = expectedDraw();
    pick({drawn[3]});
    bool seen = false;
    services.setProbe([&] {
        // The probe runs before the current call is added to the list, so a last entry of "pause
        // 200" means the win sound is the call now being made. The empty check must come first, as
        // back() on an empty vector is undefined.
        if (!services.calls().empty() && services.calls().back().rfind("pause 200", 0) == 0) {
            // Called for the win sound: settlement and its texts are done, the commands not yet
            // back.
            seen = true;
            EXPECT_EQ(labelText("LAHits"), "Game 1 Hit:  1 Out of 1");
            // The win is already in this text: 1000 - 1 + 3 = 1002.
            EXPECT_EQ(labelText("LWinLoss"), "  STAKE $1002");
            EXPECT_FALSE(button("btnPlay")->isEnabled());
        }
        return std::string();
    });
    form->onPlayClicked();
    EXPECT_TRUE(seen);
}

TEST_F(PlaySequenceTest, ADrawThatWinsZeroHasNoPauseNoSoundButShowsWonZero)
{
    // Numbers taken from outside the expected draw make zero hits certain.
    const auto misses = undrawn(2);
    pick({misses[0], misses[1]});
    form->onPlayClicked();
    EXPECT_EQ(services.count("winSound"), 0);
    EXPECT_EQ(services.count("pause 200"), 0);
    EXPECT_EQ(labelText("Lwon"), "0");
    EXPECT_TRUE(label("Lwon")->isVisibleTo(form.get()));
    EXPECT_TRUE(label("Lwon2")->isVisibleTo(form.get()));
    EXPECT_EQ(labelText("Lwon2"), "WON $");
    EXPECT_EQ(labelText("LWinLoss"), "  STAKE $999");
    EXPECT_EQ(labelText("LAHits"), "Game 1 Hit:  0 Out of 2");
}

TEST_F(PlaySequenceTest, PlayWithEmptyCardsChargesNothingAndKeepsTheLines)
{
    form->onPlayClicked();
    EXPECT_EQ(game.stake(), 1000);
    // This wording, with a colon and a space before the amount, differs from the "STAKE $" form
    // seen after a charged draw, so it shows that the line was not rewritten.
    EXPECT_EQ(labelText("LWinLoss"), "  STAKE: $ 1000");
    EXPECT_EQ(labelText("Lhit"), "");
    EXPECT_TRUE(game.boardLocked());
    EXPECT_EQ(board()->caption(), "K E N O");
    // The reveal still runs in full with nothing picked: twenty numbers, twenty beeps.
    EXPECT_EQ(services.count("beep"), 20);
    EXPECT_EQ(services.count("winSound"), 0);
    for (const char* name : {"LAHits", "LBHits", "LCHits"})
        EXPECT_EQ(labelText(name), "") << name;
    EXPECT_FALSE(label("Lwon")->isVisibleTo(form.get()));
    EXPECT_FALSE(label("Lwon2")->isVisibleTo(form.get()));
    // The draw's own calls are dropped so that the check below sees only what the click causes.
    // The board is still locked, so the click must add no number and make no service call.
    services.clearCalls();
    form->onCellClicked(30);
    EXPECT_TRUE(services.calls().empty());
    EXPECT_EQ(game.card(3).count, 0);
}

TEST_F(PlaySequenceTest, WithEmptyCardsThePlayGame3BoxStaysLiveAndDecidesItsLine)
{
    // Pump 5 falls before the third number is marked. The box is unticked midway, yet the line
    // written for game 3 follows its new state.
    services.atPump(5, [this] { QTest::mouseClick(checkBox("chkGame3"), Qt::LeftButton); });
    form->onPlayClicked();
    EXPECT_FALSE(game.playGame3());
    EXPECT_TRUE(checkBox("chkGame3")->isEnabled());
    EXPECT_EQ(labelText("LCHits"), "Not Playing 3rd game");
}

TEST_F(PlaySequenceTest, PlayAgainChargesTheSameCardsAndRedimsEveryCell)
{
    const auto misses = undrawn(3);
    pick({misses[0], misses[1], misses[2]});
    betBox()->setValue(5);
    form->onPlayClicked();
    EXPECT_EQ(game.stake(), 995);
    const Card cardBefore = game.card(1);
    // The value -1 means not yet sampled. The probe sets 0 before counting, so only the first call
    // of the second draw is sampled, and a final 0 means that every cell was dimmed again by then.
    int drawnAtSecondShuffle = -1;
    services.setProbe([&] {
        if (drawnAtSecondShuffle < 0) {
            drawnAtSecondShuffle = 0;
            for (int n = 1; n <= BoardNumbers; ++n)
                drawnAtSecondShuffle += cellState(n) != CellState::Dimmed;
        }
        return std::string();
    });
    services.clearCalls();
    form->onPlayClicked();
    EXPECT_EQ(drawnAtSecondShuffle, 0);
    EXPECT_EQ(game.card(1), cardBefore);
    EXPECT_EQ(game.stake(), 990);
    EXPECT_EQ(labelText("LWinLoss"), "  STAKE $990");
    // Two draws of 40 pumps. The pump counter keeps running through clearCalls(), which empties
    // only the list of calls.
    EXPECT_EQ(services.pumps(), 80);
}

TEST_F(PlaySequenceTest, AStakeAtOrBelowZeroIsChargedAllTheSame)
{
    const auto misses = undrawn(2);
    pick({misses[0], misses[1]});
    betBox()->setValue(100);
    // Ten losing draws at 100 bring 1000 to exactly 0. The two draws that follow take it to -100
    // and -200.
    for (int i = 0; i < 10; ++i)
        form->onPlayClicked();
    EXPECT_EQ(labelText("LWinLoss"), "  STAKE $0");
    form->onPlayClicked();
    EXPECT_EQ(game.stake(), -100);
    EXPECT_EQ(labelText("LWinLoss"), "  STAKE $-100");
    form->onPlayClicked();
    EXPECT_EQ(labelText("LWinLoss"), "  STAKE $-200");
}

TEST_F(PlaySequenceTest, AfterADrawPlayHasTheFocusAndTheGameButtonsStayOff)
{
    form->activateWindow();
    // Qt reports a focus widget only while the application has an active window, so the test stops
    // here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    pick({5});
    form->onPlayClicked();
    EXPECT_EQ(QApplication::focusWidget(), button("btnPlay"));
    EXPECT_FALSE(button("btnPlay1")->isEnabled());
    EXPECT_FALSE(button("btnPlay2")->isEnabled());
    EXPECT_TRUE(button("btnPlay")->isEnabled());
    EXPECT_TRUE(button("btnClear")->isEnabled());
    EXPECT_TRUE(button("btnReset")->isEnabled());
    EXPECT_TRUE(betBox()->isEnabled());
    EXPECT_TRUE(game.boardLocked());
    EXPECT_FALSE(drawRuns());
}

// Disabling the focused Play must not hand the focus on down the tab chain: Exit follows Play
// there, and a player pressing Space again during the draw would end the program.
TEST_F(PlaySequenceTest, DuringADrawTheKeyboardReachesNoControlThatWasNotFocused)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    pick({5});
    // Starting from Play instead of null makes the later null check fail if the pump action never
    // runs.
    QWidget* focusDuring = button("btnPlay");
    services.atPump(3, [&] {
        focusDuring = QApplication::focusWidget();
        // The key goes to the window, not to a chosen widget, so Qt routes it by focus as it would
        // a real key press.
        QTest::keyClick(form->windowHandle(), Qt::Key_Space);
    });
    button("btnPlay")->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(button("btnPlay"), Qt::LeftButton);
    EXPECT_EQ(focusDuring, nullptr) << (focusDuring ? focusDuring->objectName().toStdString() : "");
    // A Space that reached Exit would have ended the program with the draw.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), button("btnPlay"));
}

// The commands go off in a fixed order before the charge and the lock, and come back with Play
// first: Play takes the focus before Reset and the bet box are enabled.
TEST_F(PlaySequenceTest, CommandsGoOffAndComeBackInTheirOrder)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    pick({5});
    EnableOrderRecorder order(game,
                              {betBox(), button("btnReset"), button("btnPlay"), button("btnClear"),
                               button("btnPlay1"), button("btnPlay2")});
    int stakeAtLastOff = 0;
    // Zero means not yet read, so the stake is stored once, at the first service call made with
    // all six controls already off.
    services.setProbe([&] {
        if (stakeAtLastOff == 0 && order.lines.size() == 6)
            stakeAtLastOff = game.stake();
        return std::string();
    });
    form->onPlayClicked();
    // The word "open" on all six off lines shows that the lock comes after them. The two game
    // buttons have no "on" line because they stay disabled after the draw.
    EXPECT_EQ(
        order.lines,
        (std::vector<std::string>{"SpinEdit1 off open", "btnReset off open", "btnPlay off open",
                                  "btnClear off open", "btnPlay1 off open", "btnPlay2 off open",
                                  "btnPlay on locked", "btnClear on locked", "btnPlay focus locked",
                                  "btnReset on locked", "SpinEdit1 on locked"}));
    // The first service call is the shuffle's seed, after the charge.
    EXPECT_EQ(stakeAtLastOff, 999);
}

TEST_F(PlaySequenceTest, PressingThePlayButtonRunsTheDraw)
{
    pick({5});
    // Goes through the button's signal instead of calling the handler directly, so it also covers
    // the connection between them. The click returns only when the draw has ended.
    QTest::mouseClick(button("btnPlay"), Qt::LeftButton);
    EXPECT_EQ(services.pumps(), 40);
    EXPECT_EQ(drawnCells(), 20);
}

// ---- live controls at pump points ----

TEST_F(PlaySequenceTest, SliderToItsFastEndMidDrawShortensLaterPausesAndStopsTheBeeps)
{
    pick({5});
    services.atPump(5, [this] { slider()->setValue(1); });
    form->onPlayClicked();
    // The fifth pause comes before pump 5, so five pauses keep 400 ms and resize() fills the other
    // 35 with 1. The exact length of 40 also needs the pick of 5 to win nothing, since a win would
    // add its own pause.
    std::vector<int> want(5, 400);
    want.resize(40, 1);
    EXPECT_EQ(pauses(), want);
    // Numbers 1 and 2 beep by pump 4. The third would beep after pump 6, when the slider has
    // already cleared the sound box.
    EXPECT_EQ(services.count("beep"), 2);
    EXPECT_FALSE(checkBox("CheckBox1")->isChecked());
    EXPECT_EQ(game.revealDelayMs(), 1);
}

TEST_F(PlaySequenceTest, SoundUntickedMidDrawSilencesFromTheNextNumberAndTickedAgainResumes)
{
    pick({5});
    services.atPump(
        4, [this] { QTest::mouseClick(checkBox("CheckBox1"), Qt::LeftButton); });
    services.atPump(10, [this] { QTest::mouseClick(checkBox("CheckBox1"), Qt::LeftButton); });
    probeDrawnCount();
    form->onPlayClicked();
    std::vector<std::string> beeps;
    for (const std::string& line : services.calls())
        if (line.rfind("beep", 0) == 0)
            beeps.push_back(line);
    // Pump 4 follows the second mark but precedes its beep, so number 2 is already silent. Pump 10
    // stands in the same place for the fifth number, so the beeps resume at "d5".
    std::vector<std::string> want{"beep d1"};
    for (int k = 5; k <= 20; ++k)
        want.push_back("beep d" + std::to_string(k));
    EXPECT_EQ(beeps, want);
}

TEST_F(PlaySequenceTest, ClicksOnCellsAndDisabledCommandsDuringTheRevealDoNothing)
{
    pick({5, 6});
    const GameState before = game;
    services.atPump(3, [this] {
        QTest::mouseClick(cell(40), Qt::LeftButton);
        QTest::mouseClick(cell(5), Qt::LeftButton);
        QTest::mouseClick(button("btnClear"), Qt::LeftButton);
        QTest::mouseClick(button("btnPlay"), Qt::LeftButton);
        QTest::mouseClick(button("btnPlay1"), Qt::LeftButton);
        QTest::mouseClick(button("btnReset"), Qt::LeftButton);
    });
    form->onPlayClicked();
    // A second Play click that got through would start another draw and raise both counts above 20
    // and 40.
    EXPECT_EQ(services.count("beep"), 20);
    EXPECT_EQ(services.pumps(), 40);
    for (const std::string& line : services.calls())
        EXPECT_EQ(line.rfind("message", 0), std::string::npos) << line;
    EXPECT_EQ(game.card(1), before.card(1));
    EXPECT_EQ(game.card(3), before.card(3));
    // Cell 40 may be drawn or dimmed by now, depending on the draw, so only the picked look is
    // ruled out.
    EXPECT_NE(cellState(40), CellState::PickedA);
}

TEST_F(PlaySequenceTest, HelpDuringTheRevealOpensTheDocumentAndTheRevealGoesOn)
{
    pick({5});
    services.atPump(
        7, [this] { form->findChild<QAction*>("Help1")->trigger(); });
    services.atPump(12, [this] { form->findChild<QAction*>("Payout1")->trigger(); });
    form->onPlayClicked();
    const auto& calls = services.calls();
    const auto help = std::find(calls.begin(), calls.end(), "help Zelvora.hlp");
    ASSERT_NE(help, calls.end());
    // A pump is recorded before its action runs, so the help call stands directly after the
    // seventh pump.
    EXPECT_EQ(*(help - 1), "pump");
    EXPECT_EQ(std::count(calls.begin(), help, "pump"), 7);
    EXPECT_EQ(services.count("help Payout.hlp"), 1);
    EXPECT_EQ(drawnCells(), 20);
    EXPECT_EQ(services.pumps(), 40);
}

// One way and moment of ending the program during a draw. The text "Exit button" selects the
// click, and other text leads to form->close(). The pump should be at most 37, because the test
// asks again three pumps later and a draw has 40.
struct CloseCase {
    const char* how;
    int pump;
};

class CloseDuringDrawTest : public PlaySequenceTest,
                            public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDuringDrawTest, TheDrawFinishesThenTheWindowGoesAndQuitIsSentOnce)
{
    const CloseCase& c = GetParam();
    const auto drawn = expectedDraw();
    // Index 19 is the last number drawn, so the winning hit is still to come when each of the
    // close requests arrives.
    pick({drawn[19]});  // a win, so the pause and the sound belong to the finished draw
    bool closedAtOnce = false;
    services.atPump(
        c.pump,
        [&] {
            if (std::string(c.how) == "Exit button")
                QTest::mouseClick(button("BitBtn1"), Qt::LeftButton);
            else
                closedAtOnce = form->close();
            EXPECT_TRUE(form->isVisible());
        });
    // A repeated request is refused as well, and must not lead to a second quitHelp at the end.
    services.atPump(c.pump + 3, [&] { EXPECT_FALSE(form->close()); });
    form->onPlayClicked();

    EXPECT_FALSE(closedAtOnce);
    EXPECT_EQ(services.pumps(), 40);
    EXPECT_EQ(drawnCells(), 20);
    EXPECT_EQ(game.stake(), 1000 - 1 + 3);
    EXPECT_EQ(labelText("LWinLoss"), "  STAKE $1002");
    // Then it waits, a bounded time, until the result has been told, and only then goes.
    const auto& calls = services.calls();
    // Without this guard, size() - 2 would wrap round to a huge index on a shorter list.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "winSound");
    // Asserted before the conversion, since stoi throws when the text does not start with a
    // number.
    ASSERT_EQ(calls.back().rfind("pause ", 0), 0u) << calls.back();
    const int wait = std::stoi(calls.back().substr(6));
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, GameWindow::MaxEndingWaitMs);
    EXPECT_EQ(services.count("message"), 0);
    EXPECT_FALSE(form->isVisible());
    // Closing only hides the window. The help is told to quit when the form object is destroyed,
    // which reset() brings about.
    EXPECT_EQ(services.count("quitHelp"), 0);
    form.reset();
    EXPECT_EQ(services.count("quitHelp"), 1);
}

// Pump 1 comes before any mark, pump 20 just after the tenth and pump 6 just after the third.
INSTANTIATE_TEST_SUITE_P(Ways, CloseDuringDrawTest,
                         ::testing::Values(CloseCase{"close request", 1},
                                           CloseCase{"close request", 20},
                                           CloseCase{"Exit button", 6}));

TEST_F(PlaySequenceTest, ACloseRequestWhenNoDrawRunsClosesAtOnce)
{
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(services.count("quitHelp"), 0);
    form.reset();
    EXPECT_EQ(services.calls(), std::vector<std::string>{"quitHelp"});
}

// Nor is that close kept to end a later draw of the same window.
TEST_F(PlaySequenceTest, ACloseWhenNoDrawRunsIsNotKeptForTheNextDraw)
{
    ASSERT_TRUE(form->close());
    // The form object outlives its close, so the same window can be shown and played again. A
    // remembered request would hide it at the end of this draw.
    form->show();
    pick({5});
    form->onPlayClicked();
    EXPECT_EQ(services.pumps(), 40);
    EXPECT_TRUE(form->isVisible());
}

}  // namespace
}  // namespace zelvora
