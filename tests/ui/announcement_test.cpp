// SPDX-License-Identifier: MIT
// What a screen reader is told: each drawn number as it shows, gathered when the pace is too
// fast to say them one by one, told again when a key cut it, the result in words for the ear,
// the commands' effects, and the status bar's stake and cards.

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QSignalSpy>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/form_fixture.h"
#include "ui/draw_commentary.h"
#include "ui/widgets/announcer.h"

namespace zelvora {
namespace {

// ---- the telling of numbers, on its own ----

// A draw told through the commentary at a pace, with the commentary's own model of speech: when
// each number showed, when the text that told it would start to be heard, and what was told.
struct Heard {
    std::vector<std::string> told;
    std::vector<std::int64_t> lagMs;  // per number shown, the wait until its text starts
    std::vector<std::int64_t> queuedMs;  // per text, the speech still ahead of it when told
    std::int64_t summaryEndMs = 0;  // after the last number showed
};

Heard tellDraw(const std::vector<std::pair<int, int>>& shown, int pauseMs,
               const std::map<int, int>& keysAfter = {})
{
    Heard heard;
    std::int64_t now = 0;
    std::int64_t busyUntil = 0;
    std::vector<std::int64_t> shownAt;
    std::size_t toldUpTo = 0;
    DrawCommentary commentary([&](const QString& text) {
        heard.told.push_back(text.toStdString());
        const std::int64_t start = std::max(now, busyUntil);
        heard.queuedMs.push_back(start - now);
        busyUntil = start + DrawCommentary::speakingMs(text);
        // The numbers not yet told are told now, in order.
        for (; toldUpTo < shownAt.size(); ++toldUpTo)
            heard.lagMs.push_back(start - shownAt[toldUpTo]);
    });
    commentary.drawStarted();
    for (std::size_t k = 0; k < shown.size(); ++k) {
        for (int half = 0; half < 2; ++half) {
            commentary.timePassed(pauseMs);
            now += pauseMs;
        }
        shownAt.push_back(now);
        commentary.numberShown(shown[k].first, shown[k].second, k + 1 == shown.size());
        if (const auto key = keysAfter.find(static_cast<int>(k)); key != keysAfter.end()) {
            commentary.timePassed(key->second);
            now += key->second;
            commentary.keyPressed();
            // The screen reader drops what it had: the model starts again after the answer.
            busyUntil = now + DrawCommentary::KeyAnswerMs;
        }
    }
    commentary.drawEnded(QStringLiteral("Hits 2 1 3, won 5, stake 1002."));
    heard.summaryEndMs = busyUntil - now;
    return heard;
}

// Twenty numbers, three of them hits.
std::vector<std::pair<int, int>> aDraw()
{
    std::vector<std::pair<int, int>> shown;
    for (int k = 1; k <= 20; ++k)
        shown.emplace_back(k * 4 - 1, k == 3 ? 1 : k == 11 || k == 20 ? 2 : DrawCommentary::Miss);
    return shown;
}

// The numbers a text tells, with their cards: "7 23 hit A" is 7 and 23 on A. Figures after the
// summary's "Hits" are not drawn numbers, up to "Drawn".
std::vector<std::pair<int, int>> numbersIn(const std::string& text)
{
    std::vector<std::pair<int, int>> found;
    std::istringstream words(text);
    std::string word;
    bool inSummary = false;
    while (words >> word) {
        while (!word.empty() && (word.back() == '.' || word.back() == ','))
            word.pop_back();
        if (word == "Hits" || word == "Stake")
            inSummary = true;
        else if (word == "Drawn")
            inSummary = false;
        else if (word == "hit" && words >> word && !found.empty() && !inSummary)
            found.back().second = word.rfind('A', 0) == 0 ? 1 : word.rfind('B', 0) == 0 ? 2 : -1;
        else if (!inSummary && !word.empty() && std::isdigit(static_cast<unsigned char>(word[0])))
            found.emplace_back(std::stoi(word), DrawCommentary::Miss);
    }
    return found;
}

std::vector<std::pair<int, int>> numbersIn(const std::vector<std::string>& texts)
{
    std::vector<std::pair<int, int>> all;
    for (const std::string& text : texts)
        for (const auto& n : numbersIn(text))
            all.push_back(n);
    return all;
}

struct Pace {
    const char* what;
    int pauseMs;  // each of the two pauses per number
    std::int64_t mostLagMs;  // the longest a number waits to be heard, in the model
};

// The telling never queues up: a text is handed over only when the one before it is about to
// end, so a number shown is never behind more than that and what gathered meanwhile.

class CommentaryPaceTest : public ::testing::TestWithParam<Pace> {};

TEST_P(CommentaryPaceTest, EveryNumberIsToldOnceInOrderWithItsCardAndKeepsPace)
{
    const Pace& p = GetParam();
    const Heard heard = tellDraw(aDraw(), p.pauseMs);
    EXPECT_EQ(numbersIn(heard.told), aDraw());
    ASSERT_EQ(heard.lagMs.size(), 20u);
    EXPECT_LE(*std::max_element(heard.lagMs.begin(), heard.lagMs.end()), p.mostLagMs);
    // Only the summary may wait longer, behind the last number.
    for (std::size_t k = 0; k + 1 < heard.queuedMs.size(); ++k)
        EXPECT_LE(heard.queuedMs[k], DrawCommentary::HandOverAheadMs) << k;
    // The summary ends the telling; when much is left to tell it goes first, on its own.
    const auto withSummary =
        std::count_if(heard.told.begin(), heard.told.end(), [](const std::string& text) {
            return text.find("Hits 2 1 3, won 5, stake 1002.") != std::string::npos;
        });
    EXPECT_EQ(withSummary, 1);
    for (const std::string& text : heard.told)
        for (const char* aloud : {";", ":", "/", "-", "  ", "$"})
            EXPECT_EQ(text.find(aloud), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Paces, CommentaryPaceTest,
    ::testing::Values(
        // A number every 800 ms: the synthesiser needs about as long for one, so the numbers
        // are gathered in twos and threes; none waits much longer than a step and a telling.
        Pace{"starting", 400, 3000},
        // The slow end: each number on its own, at once.
        Pace{"slow", 1000, 0},
        // The fast end: all of them after the summary, which comes at once.
        Pace{"fast", 1, 6000}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(CommentaryTest, AtTheFastEndTheSummaryComesFirstAndTheRestFollowsIt)
{
    const Heard heard = tellDraw(aDraw(), 1);
    ASSERT_EQ(heard.told.size(), 2u);
    EXPECT_EQ(heard.told[0], "Hits 2 1 3, won 5, stake 1002.");
    EXPECT_EQ(heard.told[1].rfind("Drawn 3 7 11 hit A 15 ", 0), 0u) << heard.told[1];
    ASSERT_EQ(heard.queuedMs.size(), 2u);
    EXPECT_EQ(heard.queuedMs[0], 0);  // nothing before it
}

TEST(CommentaryTest, TheLastNumberOpensTheSummary)
{
    // Even with the speech idle: one text, with no wait between the number and the result.
    const Heard heard = tellDraw(aDraw(), 1000);
    EXPECT_EQ(heard.told.back(), "79 hit B, Hits 2 1 3, won 5, stake 1002.");
    EXPECT_EQ(heard.told.size(), 20u);
}

TEST(CommentaryTest, NumbersThatShowWhileSpeechRunsAreGatheredAndHitsKeepTheirCard)
{
    // At the starting pace a hit takes longer to say than a step: what shows meanwhile waits.
    const Heard heard =
        tellDraw({{23, 1}, {58, DrawCommentary::Miss}, {7, 0}, {9, DrawCommentary::Miss}}, 400);
    EXPECT_EQ(heard.told,
              (std::vector<std::string>{"23 hit A", "58 7", "9, Hits 2 1 3, won 5, stake 1002."}));
}

// The numbers told, each once, in the order first told.
std::vector<std::pair<int, int>> onceEach(const std::vector<std::pair<int, int>>& told)
{
    std::vector<std::pair<int, int>> once;
    for (const auto& n : told)
        if (std::find(once.begin(), once.end(), n) == once.end())
            once.push_back(n);
    return once;
}

TEST(CommentaryTest, WhatAKeyCutIsToldAgainAfterTheSummary)
{
    // A key 400 ms after the 2nd number showed cuts that number, still being said, and counts
    // the 1st, heard whole a moment ago by the model, as cut too: the real speech may be late.
    // Both are told again after the summary, in the order drawn; the numbers still to come are
    // told as they show, not held up behind them.
    std::vector<std::pair<int, int>> shown{{7, 0}, {58, 0}, {23, 1}, {9, 0}, {41, 0}};
    const Heard heard = tellDraw(shown, 1000, {{1, 400}});
    EXPECT_EQ(heard.told,
              (std::vector<std::string>{"7", "58", "23 hit A", "9",
                                        "41, Hits 2 1 3, won 5, stake 1002.", "Drawn 7 58"}));
    EXPECT_EQ(onceEach(numbersIn(heard.told)), shown);
}

TEST(CommentaryTest, AtTheFastEndWhatAKeyCutJoinsTheRestInTheOrderDrawn)
{
    // The 1st number is told, a key cuts it, and the rest show too fast to tell one by one: the
    // summary goes first and the 1st is told again in its place at the head of the rest.
    std::vector<std::string> told;
    DrawCommentary commentary([&told](const QString& text) { told.push_back(text.toStdString()); });
    commentary.drawStarted();
    commentary.timePassed(800);
    commentary.numberShown(7, DrawCommentary::Miss);
    commentary.keyPressed();
    for (int n = 60; n < 70; ++n) {
        commentary.timePassed(1);
        commentary.numberShown(n, n == 61 ? 2 : DrawCommentary::Miss, n == 69);
    }
    commentary.drawEnded(QStringLiteral("Hits 1, won 0, stake 999."));
    EXPECT_EQ(told,
              (std::vector<std::string>{"7", "Hits 1, won 0, stake 999.",
                                        "Drawn 7 60 61 hit B 62 63 64 65 66 67 68 69"}));
}

TEST(CommentaryTest, AKeyLongAfterTheSpeechEndedRepeatsNothing)
{
    std::vector<std::pair<int, int>> shown{{7, 0}, {58, 0}, {9, 0}};
    const Heard heard = tellDraw(shown, 1000, {{0, DrawCommentary::KeyCutSlackMs + 2000}});
    EXPECT_EQ(numbersIn(heard.told), shown);
}

TEST(CommentaryTest, ANewDrawForgetsWhatTheLastOneGathered)
{
    std::vector<std::string> told;
    DrawCommentary commentary([&told](const QString& text) { told.push_back(text.toStdString()); });
    commentary.drawStarted();
    commentary.timePassed(800);
    commentary.numberShown(7, DrawCommentary::Miss);
    commentary.numberShown(58, DrawCommentary::Miss);  // gathered, never told: the draw was cut
    commentary.drawStarted();
    commentary.timePassed(800);
    commentary.numberShown(9, DrawCommentary::Miss);
    commentary.keyPressed();  // nothing of the old draw comes back
    commentary.drawEnded(QStringLiteral("Stake 1000."));
    EXPECT_EQ(told, (std::vector<std::string>{"7", "9", "Stake 1000.", "Drawn 9"}));
}

TEST(CommentaryTest, SpeechLeftCountsDownWithThePausesAndNeverBelowNothing)
{
    DrawCommentary commentary([](const QString&) {});
    commentary.drawStarted();
    commentary.timePassed(800);
    commentary.numberShown(7, DrawCommentary::Miss);
    const std::int64_t left = commentary.speechLeftMs();
    EXPECT_EQ(left, DrawCommentary::speakingMs(QStringLiteral("7")));
    commentary.timePassed(300);
    EXPECT_EQ(commentary.speechLeftMs(), left - 300);
    commentary.timePassed(-5000);  // a negative pause counts as none
    EXPECT_EQ(commentary.speechLeftMs(), left - 300);
    commentary.timePassed(100000);
    EXPECT_EQ(commentary.speechLeftMs(), 0);
}

TEST(CommentaryTest, FiguresCountAsTheWordsTheyAreReadAs)
{
    const std::vector<std::pair<std::int64_t, int>> cases{
        {0, 1},    {7, 1},    {20, 1},   {23, 2},   {80, 1}, {100, 2},   {997, 5},
        {1000, 2}, {1002, 4}, {1100, 4}, {1234, 7}, {-5, 2}, {-1000, 3}, {1000000, 2}};
    for (const auto& [value, words] : cases)
        EXPECT_EQ(DrawCommentary::wordsOf(value), words) << value;
    // The extremes of the type are counted without overflow.
    EXPECT_GT(DrawCommentary::wordsOf(std::numeric_limits<std::int64_t>::min()), 1);
    EXPECT_GT(DrawCommentary::wordsOf(std::numeric_limits<std::int64_t>::max()), 1);
    EXPECT_EQ(DrawCommentary::speakingMs(QStringLiteral("Won 5, stake 1002.")),
              DrawCommentary::UtteranceMs + 7 * DrawCommentary::WordMs
                  + 2 * DrawCommentary::FigureMs + DrawCommentary::CommaMs);
    // A full stop inside a text is a longer pause than a comma; the text's own end adds none.
    EXPECT_EQ(DrawCommentary::speakingMs(QStringLiteral("Won 5. Stake")),
              DrawCommentary::speakingMs(QStringLiteral("Won 5, Stake")) - DrawCommentary::CommaMs
                  + DrawCommentary::FullStopMs);
    EXPECT_EQ(DrawCommentary::speakingMs(QStringLiteral("Stake.")),
              DrawCommentary::speakingMs(QStringLiteral("Stake")));
}

// ---- the window ----

class AnnouncementTest : public FormTest {
protected:
    std::vector<std::string> toldDuring(const std::function<void()>& act)
    {
        QSignalSpy spy(form->findChild<Announcer*>(), &Announcer::announced);
        act();
        std::vector<std::string> told;
        for (const QList<QVariant>& call : spy)
            told.push_back(call.at(0).toString().toStdString());
        return told;
    }
    static std::string join(const std::vector<std::string>& parts)
    {
        std::string out;
        for (const std::string& part : parts)
            out += (out.empty() ? "" : "; ") + part;
        return out;
    }
};

TEST_F(AnnouncementTest, EachDrawnNumberIsToldAsItShowsWithTheCardItHits)
{
    const DrawDeck::Drawn drawn = expectedDraw();
    const int onA = drawn[2];
    const int onB = drawn[5];
    const int missed = undrawn(1).front();
    pick({onA, missed});
    form->onSelectGame2Clicked();
    pick({onB});

    // Whether each number told had shown on the board by then: the window is asked as it speaks.
    std::vector<bool> shownWhenTold;
    QObject::connect(
        form->findChild<Announcer*>(), &Announcer::announced, form.get(),
        [&](const QString& text) {
            for (const auto& [number, card] : numbersIn(text.toStdString()))
                shownWhenTold.push_back(cellState(number) == CellState::Drawn);
        });
    const std::vector<std::string> told = toldDuring([&] { form->onPlayClicked(); });

    std::vector<std::pair<int, int>> want;
    for (const int n : drawn)
        want.emplace_back(n, n == onA ? 1 : n == onB ? 2 : DrawCommentary::Miss);
    EXPECT_EQ(numbersIn(told), want);
    EXPECT_EQ(shownWhenTold, std::vector<bool>(20, true));
    // The result closes it: Game 1 hit 1 of 2, Game 2 1 of 1, Game 3 2 of 3.
    const std::string stake = std::to_string(game.stake());
    const std::string summary =
        "Hits 1 1 2, won " + labelText("Lwon").toStdString() + ", stake " + stake + ".";
    EXPECT_EQ(told.back().substr(told.back().size() - std::min(told.back().size(), summary.size())),
              summary);
    // At this pace the first is told on its own, and no telling waits for the end of the draw.
    ASSERT_GE(told.size(), 6u);
    EXPECT_EQ(told.front(), DrawCommentary::spoken(want[0].first, want[0].second).toStdString());
    // The window's own texts keep their blanks and signs; the spoken ones have none to read out.
    EXPECT_EQ(labelText("LAHits"), "Game 1 Hit:  1 Out of 2");
    for (const std::string& text : told)
        for (const char* aloud : {";", ":", "/", "  ", "$"})
            EXPECT_EQ(text.find(aloud), std::string::npos) << text;
}

TEST_F(AnnouncementTest, KeysInTheDrawLoseNoNumber)
{
    // Two keys, each while a telling is still being said: a screen reader stops talking at a
    // key, so whatever it had not yet said is told again, after the summary.
    const DrawDeck::Drawn drawn = expectedDraw();
    pick({drawn[4]});
    const auto press = [this] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &key);
    };
    services.atPump(12, press);
    services.atPump(27, press);
    const std::vector<std::string> told = toldDuring([&] { form->onPlayClicked(); });
    std::vector<int> heard;
    for (const auto& [number, card] : numbersIn(told))
        heard.push_back(number);
    std::vector<int> once;
    for (const int n : heard)
        if (std::find(once.begin(), once.end(), n) == once.end())
            once.push_back(n);
    EXPECT_EQ(once, std::vector<int>(drawn.begin(), drawn.end()));
    // Each key cut what was being said: some numbers were told twice.
    EXPECT_GE(heard.size(), 22u);
    // After the draw a key is the player's own business: nothing is told again.
    press();
    EXPECT_TRUE(toldDuring([&] { press(); }).empty());
}

struct Outcome {
    const char* what;
    bool pickOnA;
    bool playGame3;
    std::string summary;
};

class SummaryTest : public AnnouncementTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(SummaryTest, SaysTheHitsOfEachGameInPlayTheWinAndTheStake)
{
    const Outcome& o = GetParam();
    checkBox("chkGame3")->setChecked(o.playGame3);
    if (o.pickOnA)
        pick({undrawn(1).front()});
    const std::vector<std::string> told = toldDuring([&] { form->onPlayClicked(); });
    ASSERT_FALSE(told.empty());
    const std::string& last = told.back();
    EXPECT_EQ(last.substr(last.size() - std::min(last.size(), o.summary.size())), o.summary)
        << last;
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, SummaryTest,
    ::testing::Values(Outcome{"NoPicks", false, true, "Stake 1000."},
                      Outcome{"NoPicksNoGame3", false, false, "Stake 1000."},
                      Outcome{"AMissOnA", true, true, "Hits 0, won 0, stake 999."},
                      Outcome{"AMissOnANoGame3", true, false, "Hits 0, won 0, stake 999."}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(AnnouncementTest, PicksAndCommandsAreToldInTheirOwnWords)
{
    const std::vector<int> free = undrawn(2);
    EXPECT_EQ(toldDuring([&] { pick({free[0]}); }),
              (std::vector<std::string>{std::to_string(free[0]) + ", picked on card A"}));
    EXPECT_EQ(toldDuring([&] { form->onSelectGame2Clicked(); }),
              (std::vector<std::string>{"Game 2. Picks go on card B."}));
    EXPECT_EQ(toldDuring([&] { pick({free[1]}); }),
              (std::vector<std::string>{std::to_string(free[1]) + ", picked on card B"}));
    EXPECT_EQ(toldDuring([&] { form->onSelectGame1Clicked(); }),
              (std::vector<std::string>{"Game 1. Picks go on card A."}));
    // A refusal is the message box's to tell.
    EXPECT_TRUE(toldDuring([&] { pick({free[0]}); }).empty());
    EXPECT_EQ(toldDuring([&] { form->onResetClicked(); }),
              (std::vector<std::string>{"Stake 1000."}));
    EXPECT_EQ(toldDuring([&] { form->onNewGameClicked(); }),
              (std::vector<std::string>{"New Game. Both cards empty, picks go on card A."}));
    // A refused Game 2 is told by its message box alone.
    EXPECT_TRUE(toldDuring([&] { form->onSelectGame2Clicked(); }).empty());
}

TEST_F(AnnouncementTest, TheSliderTellsWhenItTicksOrUnticksSound)
{
    // Told only when the box changes: the slider's own value is the screen reader's to say.
    EXPECT_EQ(toldDuring([&] { slider()->setValue(299); }),
              (std::vector<std::string>{"Sound off."}));
    EXPECT_TRUE(toldDuring([&] { slider()->setValue(10); }).empty());
    EXPECT_EQ(toldDuring([&] { slider()->setValue(300); }),
              (std::vector<std::string>{"Sound on."}));
    checkBox("CheckBox1")->setChecked(false);
    EXPECT_EQ(toldDuring([&] { slider()->setValue(800); }),
              (std::vector<std::string>{"Sound on."}));
}

TEST_F(AnnouncementTest, TheStatusBarSaysTheStakeAndTheCards)
{
    QAccessibleInterface* bar =
        QAccessible::queryAccessibleInterface(form->findChild<Announcer*>());
    ASSERT_NE(bar, nullptr);
    const auto status = [bar] { return bar->text(QAccessible::Name).toStdString(); };
    EXPECT_EQ(status(), "Stake 1000. No numbers picked.");
    const std::vector<int> free = undrawn(3);
    pick({free[0], free[1]});
    EXPECT_EQ(status(), "Stake 1000. Playing 2 on card A.");
    form->onSelectGame2Clicked();
    pick({free[2]});
    EXPECT_EQ(status(), "Stake 1000. Playing 2 on card A, 1 on card B, 3 on game 3.");
    // In a draw it has the stake after the charge, at its end the stake after the win.
    std::vector<std::string> inDraw;
    services.atPump(3, [&] { inDraw.push_back(status()); });
    form->onPlayClicked();
    ASSERT_EQ(inDraw.size(), 1u);
    EXPECT_EQ(inDraw[0], "Stake 997. Playing 2 on card A, 1 on card B, 3 on game 3.");
    EXPECT_EQ(status(),
              "Stake " + std::to_string(game.stake())
                  + ". Playing 2 on card A, 1 on card B, 3 on game 3.");
    form->onNewGameClicked();
    EXPECT_EQ(status(), "Stake " + std::to_string(game.stake()) + ". No numbers picked.");
}

TEST_F(AnnouncementTest, AControlThatCannotBeUsedSaysWhatFreesIt)
{
    const auto description = [this](const char* name) {
        return QAccessible::queryAccessibleInterface(widget(QLatin1String(name)))
            ->text(QAccessible::Description)
            .toStdString();
    };
    EXPECT_EQ(description("btnPlay2"), "Not available until a number is picked on card A.");
    EXPECT_EQ(description("chkGame3"), "");
    pick({undrawn(1).front()});
    EXPECT_EQ(description("btnPlay2"), "");
    EXPECT_EQ(description("chkGame3"), "Not available once numbers are picked, until New Game.");
    form->onPlayClicked();
    EXPECT_EQ(description("btnPlay2"), "Not available until New Game.");
    form->onNewGameClicked();
    EXPECT_EQ(description("btnPlay2"), "Not available until a number is picked on card A.");
    EXPECT_EQ(description("chkGame3"), "");
}

TEST_F(AnnouncementTest, TheAnnouncerIsANotificationInAStatusBarThatShowsNothing)
{
    auto* announcer = form->findChild<Announcer*>();
    ASSERT_NE(announcer, nullptr);
    EXPECT_TRUE(announcer->size().isEmpty());
    EXPECT_EQ(announcer->focusPolicy(), Qt::NoFocus);
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(announcer);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::StatusBar);
    ASSERT_EQ(bar->childCount(), Announcer::Notes);
    // Each text on the next note, so that a text not yet read is never overwritten by the next.
    const QStringList texts{QStringLiteral("58"), QStringLiteral("7"), QStringLiteral("23"),
                            QStringLiteral("9"), QStringLiteral("41")};
    for (int k = 0; k < texts.size(); ++k) {
        announcer->announce(texts[k]);
        for (int back = 0; back < Announcer::Notes && back <= k; ++back) {
            // The note of the k-th text is the (k + 1)-th in turn.
            QAccessibleInterface* note = bar->child((k - back + 1) % Announcer::Notes);
            EXPECT_EQ(note->text(QAccessible::Name), texts[k - back]) << k << " " << back;
        }
    }
    for (int i = 0; i < Announcer::Notes; ++i) {
        QAccessibleInterface* note = bar->child(i);
        EXPECT_EQ(note->role(), QAccessible::Notification);
        EXPECT_EQ(note->parent()->object(), announcer);
        EXPECT_EQ(bar->indexOfChild(note), i);
        EXPECT_TRUE(note->object()->property("size").toSize().isEmpty());
    }
}

}  // namespace
}  // namespace zelvora
