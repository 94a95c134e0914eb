// SPDX-License-Identifier: MIT
// What a screen reader is told: each drawn number as it shows, gathered when the pace is too
// fast to say them one by one, the result in the window's own words, and the commands' effects.

#include <QAccessible>
#include <QSignalSpy>

#include <string>
#include <vector>

#include "tests/ui/form_fixture.h"
#include "ui/draw_commentary.h"
#include "ui/widgets/announcer.h"

namespace zelvora {
namespace {

// ---- the gathering of numbers, on its own ----

struct Pace {
    const char* what;
    std::vector<std::string> shown;  // texts as the numbers show
    int pausedMs;  // between two numbers
    std::vector<std::string> told;  // what the screen reader is told, in order
};

class CommentaryTest : public ::testing::TestWithParam<Pace> {};

TEST_P(CommentaryTest, TellsNoFasterThanItCanBeSaid)
{
    const Pace& p = GetParam();
    std::vector<std::string> told;
    DrawCommentary commentary([&told](const QString& text) { told.push_back(text.toStdString()); });
    commentary.drawStarted();
    for (const std::string& text : p.shown)
        commentary.numberShown(QString::fromStdString(text), p.pausedMs);
    commentary.drawEnded(QStringLiteral("STAKE $1000"));
    EXPECT_EQ(told, p.told);
}

INSTANTIATE_TEST_SUITE_P(
    Paces, CommentaryTest,
    ::testing::Values(
        // 800 ms leaves time for a short number each time.
        Pace{"default", {"7", "58", "23"}, 800, {"7", "58", "23", "STAKE $1000"}},
        // A hit takes longer to say than a step: the next numbers wait until it has been said.
        Pace{"a hit at the default pace",
             {"23, hit on card A", "58", "7", "9"},
             800,
             {"23, hit on card A", "58; 7; 9", "STAKE $1000"}},
        // At the fast end the first is told and all the rest open the summary.
        Pace{"fastest", {"7", "58", "23", "9"}, 2, {"7", "58; 23; 9; STAKE $1000"}},
        Pace{"no pause at all", {"7", "58"}, 0, {"7", "58; STAKE $1000"}},
        Pace{"a negative pause counts as none", {"7", "58"}, -5000, {"7", "58; STAKE $1000"}}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(CommentaryTest, ANewDrawForgetsWhatTheLastOneGathered)
{
    std::vector<std::string> told;
    DrawCommentary commentary([&told](const QString& text) { told.push_back(text.toStdString()); });
    commentary.drawStarted();
    commentary.numberShown(QStringLiteral("7"), 0);
    commentary.numberShown(QStringLiteral("58"), 0);  // gathered, never told: the draw was cut
    commentary.drawStarted();
    commentary.numberShown(QStringLiteral("9"), 0);
    EXPECT_EQ(told, (std::vector<std::string>{"7", "9"}));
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
            for (const QString& item : text.split(QStringLiteral("; "))) {
                const int number = item.section(QLatin1Char(','), 0, 0).toInt();
                if (number != 0)
                    shownWhenTold.push_back(form->cellState(number) == CellState::Drawn);
            }
        });
    const std::vector<std::string> told = toldDuring([&] { form->onPlayClicked(); });

    // Told in reveal order, each with the card it hits, then the bottom panel in its order.
    std::vector<std::string> want;
    for (const int n : drawn) {
        want.push_back(std::to_string(n)
                       + (n == onA       ? ", hit on card A"
                              : n == onB ? ", hit on card B"
                                         : ""));
    }
    for (const char* line : {"LAHits", "LBHits", "LCHits"})
        want.push_back(labelText(QLatin1String(line)).toStdString());
    want.push_back("WON $" + labelText("Lwon").toStdString());
    want.push_back(labelText("LWinLoss").trimmed().toStdString());
    EXPECT_EQ(join(told), join(want));
    EXPECT_EQ(shownWhenTold, std::vector<bool>(20, true));
    EXPECT_EQ(want[20], "Game 1 Hit:  1 Out of 2");
    EXPECT_EQ(want[22], "Game 3 Hit:  2 Out of 3");
    // At this pace the first is told on its own, and no telling waits for the end of the draw.
    ASSERT_GE(told.size(), 10u) << join(told);
    EXPECT_EQ(told.front(), want.front());
}

struct Outcome {
    const char* what;
    bool pickOnA;
    bool playGame3;
    std::string summary;  // with the stake's figures left out
};

class SummaryTest : public AnnouncementTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(SummaryTest, SaysWhatTheBottomPanelShows)
{
    const Outcome& o = GetParam();
    checkBox("chkGame3")->setChecked(o.playGame3);
    if (o.pickOnA)
        pick({undrawn(1).front()});
    const std::vector<std::string> told = toldDuring([&] { form->onPlayClicked(); });
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), o.summary);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, SummaryTest,
    ::testing::Values(
        Outcome{"NoPicks", false, true, "STAKE: $ 1000"},
        Outcome{"NoPicksNoGame3", false, false, "Not Playing 3rd game; STAKE: $ 1000"},
        Outcome{"AMissOnA", true, true,
                "Game 1 Hit:  0 Out of 1; WON $0; STAKE $" + std::to_string(StartingStake - 1)},
        Outcome{"AMissOnANoGame3", true, false,
                "Game 1 Hit:  0 Out of 1; Not Playing 3rd game; WON $0; STAKE $"
                    + std::to_string(StartingStake - 1)}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(AnnouncementTest, PicksAndCommandsAreToldInTheirOwnWords)
{
    const std::vector<int> free = undrawn(2);
    EXPECT_EQ(toldDuring([&] { pick({free[0]}); }),
              (std::vector<std::string>{std::to_string(free[0]) + ", picked on card A"}));
    EXPECT_EQ(toldDuring([&] { form->onSelectGame2Clicked(); }),
              (std::vector<std::string>{"Game 2: picks go on card B"}));
    EXPECT_EQ(toldDuring([&] { pick({free[1]}); }),
              (std::vector<std::string>{std::to_string(free[1]) + ", picked on card B"}));
    EXPECT_EQ(toldDuring([&] { form->onSelectGame1Clicked(); }),
              (std::vector<std::string>{"Game 1: picks go on card A"}));
    // A refusal is the message box's to tell.
    EXPECT_TRUE(toldDuring([&] { pick({free[0]}); }).empty());
    EXPECT_EQ(toldDuring([&] { form->onResetClicked(); }),
              (std::vector<std::string>{"STAKE $1000"}));
    EXPECT_EQ(toldDuring([&] { form->onNewGameClicked(); }),
              (std::vector<std::string>{"New Game: both cards empty, picks go on card A"}));
    // A refused Game 2 is told by its message box alone.
    EXPECT_TRUE(toldDuring([&] { form->onSelectGame2Clicked(); }).empty());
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
    EXPECT_EQ(announcer->lastText(), QStringLiteral("41"));
}

}  // namespace
}  // namespace zelvora
