// SPDX-License-Identifier: MIT
// What the window tells assistive technology: the role and name of every kind of control, the
// cells' states in words, the status texts as they change through a game, and the cells'
// press action, which does what a click does.

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include "tests/support/accessible_tree.h"
#include "tests/ui/form_fixture.h"

namespace zelvora {
namespace {

class AccessibilityTest : public FormTest {
public:
    static QAccessibleInterface* accessible(QObject* object)
    {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
        EXPECT_NE(iface, nullptr);
        return iface;
    }
    QAccessibleInterface* accessible(const QString& name) const { return accessible(widget(name)); }
    QString description(int number) const
    {
        return accessible(cell(number))->text(QAccessible::Description);
    }
    void press(int number)
    {
        accessible(cell(number))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
    }
    // Every label's name and text are what it shows, whatever the phase of the game.
    void expectEveryTextAsShown() const
    {
        // The labels have no meta-object of their own: found by their C++ type.
        for (QWidget* child : form->findChildren<QWidget*>()) {
            auto* label = dynamic_cast<OpaqueLabel*>(child);
            if (label == nullptr)
                continue;
            SCOPED_TRACE(label->objectName().toStdString());
            QAccessibleInterface* iface = accessible(label);
            EXPECT_EQ(iface->role(), QAccessible::StaticText);
            EXPECT_EQ(iface->text(QAccessible::Name), label->text());
            QAccessibleTextInterface* text = iface->textInterface();
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text(0, text->characterCount()), label->text());
        }
    }
};

// ---- every kind of control, as a table ----

struct ControlCase {
    const char* designName;
    QAccessible::Role role;
    const char* name;
};

class ControlTest : public AccessibilityTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlTest, HasItsRoleAndName)
{
    const ControlCase& c = GetParam();
    QAccessibleInterface* iface = accessible(QString::fromLatin1(c.designName));
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), c.role);
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromLatin1(c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Window, ControlTest,
    ::testing::Values(ControlCase{"btnClear", QAccessible::Button, "New Game"},
                      ControlCase{"btnPlay", QAccessible::Button, "Play"},
                      ControlCase{"BitBtn1", QAccessible::Button, "Exit"},
                      ControlCase{"btnReset", QAccessible::Button, "Reset"},
                      ControlCase{"btnPlay1", QAccessible::Button, "Game 1"},
                      ControlCase{"btnPlay2", QAccessible::Button, "Game 2"},
                      ControlCase{"CheckBox1", QAccessible::CheckBox, "Sound "},
                      ControlCase{"chkGame3", QAccessible::CheckBox, "Play Game 3"},
                      ControlCase{"SpinEdit1", QAccessible::SpinBox, "Bet $"},
                      ControlCase{"TrackBar1", QAccessible::Slider, "Speed"},
                      ControlCase{"Lnum27", QAccessible::Button, "27"},
                      ControlCase{"LNum28", QAccessible::Button, "28"},
                      ControlCase{"LNum80", QAccessible::Button, "80"},
                      ControlCase{"LWinLoss", QAccessible::StaticText, "  STAKE: $ 1000"},
                      ControlCase{"LChosenA", QAccessible::StaticText, "Chosen Numbers:"},
                      ControlCase{"LChosenB", QAccessible::StaticText, "Chosen Numbers:"},
                      ControlCase{"LBet", QAccessible::StaticText, "Bet $"},
                      ControlCase{"Label1", QAccessible::StaticText, "Fast              Slow"},
                      ControlCase{"Lwon2", QAccessible::StaticText, "WON $"},
                      ControlCase{"LPlaying", QAccessible::StaticText, ""},
                      ControlCase{"Lhit", QAccessible::StaticText, ""},
                      ControlCase{"LAHits", QAccessible::StaticText, ""},
                      ControlCase{"LBHits", QAccessible::StaticText, ""},
                      ControlCase{"LCHits", QAccessible::StaticText, ""},
                      ControlCase{"Lwon", QAccessible::StaticText, ""},
                      ControlCase{"Panel1", QAccessible::Grouping, ""},
                      ControlCase{"Panel2", QAccessible::Grouping, ""}),
    [](const ::testing::TestParamInfo<ControlCase>& info) {
        return std::string(info.param.designName);
    });

TEST_F(AccessibilityTest, TheBoardLeadsWithItsCaptionThenTheEightyCellsInOrder)
{
    QAccessibleInterface* board = accessible("Panel1");
    ASSERT_EQ(board->childCount(), 81);
    QAccessibleInterface* caption = board->child(0);
    EXPECT_EQ(caption->role(), QAccessible::StaticText);
    EXPECT_EQ(caption->text(QAccessible::Name), "Select KENO Numbers");
    for (int n = 1; n <= BoardNumbers; ++n)
        EXPECT_EQ(board->child(n)->object(), cell(n)) << n;
    // The caption stands in the band between the two blocks of cells, clear of every cell.
    const QRect band = caption->rect();
    for (int n = 1; n <= BoardNumbers; ++n)
        EXPECT_FALSE(band.intersects(accessible(cell(n))->rect())) << n;
}

TEST_F(AccessibilityTest, TheMenuItemsKeepTheirNames)
{
    QAccessibleInterface* bar = accessible(form->menuBar());
    ASSERT_EQ(bar->childCount(), 2);
    EXPECT_EQ(bar->child(0)->role(), QAccessible::MenuItem);
    EXPECT_EQ(bar->child(0)->text(QAccessible::Name), "Payout");
    EXPECT_EQ(bar->child(1)->text(QAccessible::Name), "Help");
}

TEST_F(AccessibilityTest, TheSliderSaysWhichEndIsFastAndWhereTheSoundTurnsOff)
{
    const QString about = accessible("TrackBar1")->text(QAccessible::Description);
    EXPECT_TRUE(about.contains("Fast at the left end")) << about.toStdString();
    EXPECT_TRUE(about.contains("slow at the right end")) << about.toStdString();
    EXPECT_TRUE(about.contains(QString("Below %1").arg(GameWindow::SoundOffBelow)))
        << about.toStdString();
    EXPECT_TRUE(about.contains("the sound turns off")) << about.toStdString();
    // The tooltip stays the window's own text.
    EXPECT_EQ(slider()->toolTip(), "Sound will turn off to speed game");
}

// ---- what a screen reader speaks of the controls ----

// What a speech engine at a screen reader's usual punctuation level reads out as a word (Orca's
// default level names these; "$" is said as "dollar", which fits the bet), and the double blank
// some engines pause on. Each entry is (text, what is wrong with it).
std::vector<std::string> spokenFaults(const QString& text)
{
    std::vector<std::string> faults;
    for (const QChar c : QStringLiteral(";:/-()[]{}<>\"_\\|`~#*+=@^"))
        if (text.contains(c))
            faults.push_back(std::string("reads out '") + c.toLatin1() + "'");
    if (text.contains(QLatin1String("  ")))
        faults.emplace_back("has a double blank");
    return faults;
}

// Every name and description of the window's controls, the window itself and its menu, in
// every phase of a game, says nothing a speech engine reads out as punctuation. The labels
// are left out: their names are the window's own texts as shown ("  STAKE: $ 1000"), which
// the status bar and the window's description give in words.
TEST_F(AccessibilityTest, NoSpokenNameOrDescriptionHasPunctuationReadOutInAnyPhase)
{
    const auto expectSpeakable = [&](const char* phase) {
        SCOPED_TRACE(phase);
        const AccessibleTree tree(accessible(form.get()));
        int controls = 0;
        for (QAccessibleInterface* iface : tree.objects()) {
            if (iface->role() == QAccessible::StaticText)
                continue;
            ++controls;
            for (const QAccessible::Text t : {QAccessible::Name, QAccessible::Description}) {
                const QString text = iface->text(t);
                for (const std::string& fault : spokenFaults(text))
                    ADD_FAILURE() << AccessibleTree::describe(iface)
                                  << (t == QAccessible::Name ? " name " : " description ") << '"'
                                  << text.toStdString() << "\" " << fault;
            }
        }
        // The window, its panels, its 80 cells, the ten tab stops and the menu at least.
        EXPECT_GT(controls, 80 + 10);
    };
    expectSpeakable("at start");
    pick({3, 14});
    expectSpeakable("after a pick");
    form->onSelectGame2Clicked();
    pick({25});
    expectSpeakable("on card B");
    services.atPump(5, [&] { expectSpeakable("during a draw"); });
    form->onPlayClicked();
    expectSpeakable("after a draw");
    form->onNewGameClicked();
    expectSpeakable("after New Game");
}

// The check itself, on texts the window once had.
TEST_F(AccessibilityTest, ThePunctuationCheckFindsWhatASpeechEngineReadsOut)
{
    EXPECT_EQ(spokenFaults("Fast at the left end, slow at the right end: the value"),
              std::vector<std::string>{"reads out ':'"});
    EXPECT_EQ(spokenFaults("Playing 1/1  1/2").size(), 2U);
    EXPECT_TRUE(spokenFaults("Bet $").empty());
    EXPECT_TRUE(spokenFaults("Stake 1000. Playing 2 on card A, 1 on card B.").empty());
}

// Where Am I on the window, which has the focus during a draw, says the stake and the cards:
// the window is described by the status the announcer holds, as it changes.
TEST_F(AccessibilityTest, TheWindowIsDescribedByTheStakeAndTheCards)
{
    QAccessibleInterface* window = accessible(form.get());
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Zelvora");
    EXPECT_EQ(window->text(QAccessible::Description), "Stake 1000. No numbers picked.");
    pick({3, 14});
    form->onSelectGame2Clicked();
    pick({25});
    EXPECT_EQ(window->text(QAccessible::Description),
              "Stake 1000. Playing 2 on card A, 1 on card B, 3 on game 3.");
    QString inDraw;
    services.atPump(5, [&] { inDraw = window->text(QAccessible::Description); });
    form->onPlayClicked();
    // Three games at a bet of 1 are charged as the draw starts.
    EXPECT_EQ(inDraw, "Stake 997. Playing 2 on card A, 1 on card B, 3 on game 3.");
    EXPECT_TRUE(window->text(QAccessible::Description)
                    .startsWith(QStringLiteral("Stake %1. Playing 2").arg(game.stake())))
        << window->text(QAccessible::Description).toStdString();
}

// ---- the tree a screen reader walks ----

// Every object links to its parent and back, in every phase of a game, and every control of the
// window is in the tree: a screen reader following the focus meets no object its parent
// disowns.
TEST_F(AccessibilityTest, EveryObjectOfTheWindowIsTheChildOfItsParentInEveryPhase)
{
    const auto expectWholeTree = [&](const char* phase) {
        SCOPED_TRACE(phase);
        const AccessibleTree tree(accessible(form.get()));
        for (const std::string& fault : tree.faults())
            ADD_FAILURE() << fault;
        for (QWidget* child : form->findChildren<QWidget*>()) {
            // The menu bar's overflow button never shows in a window of this fixed size, and
            // Qt's menu bar lists only its items.
            if (!child->isWindow() && child->objectName() != QLatin1String("qt_menubar_ext_button"))
                EXPECT_TRUE(tree.contains(accessible(child)))
                    << AccessibleTree::describe(accessible(child));
        }
        // The board's caption and the menu items have no widget of their own.
        EXPECT_TRUE(tree.contains(accessible("Panel1")->child(0)));
        EXPECT_TRUE(tree.contains(accessible(form->menuBar())->child(1)));
    };
    expectWholeTree("at start");
    pick({3, 14});
    form->onSelectGame2Clicked();
    pick({25});
    expectWholeTree("after picks");
    services.atPump(5, [&] { expectWholeTree("during a draw"); });
    form->onPlayClicked();
    expectWholeTree("after a draw");
}

// Tab through the window: whatever takes the focus is in the tree, says it is focused and is
// the window's focused child; the bet box is focused as the spin box itself, with its value.
TEST_F(AccessibilityTest, TheFocusedObjectIsInTheTreeAtEveryTabStopAndTheBetBoxIsItsSpinBox)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    button("btnClear")->setFocus(Qt::TabFocusReason);
    bool metBetBox = false;
    for (int stop = 0; stop < 12; ++stop) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QAccessibleInterface* iface = accessible(focused);
        SCOPED_TRACE(AccessibleTree::describe(iface));
        const AccessibleTree tree(accessible(form.get()));
        EXPECT_TRUE(tree.contains(iface));
        EXPECT_TRUE(iface->state().focused);
        EXPECT_EQ(accessible(form.get())->focusChild(), iface);
        if (focused == betBox()) {
            metBetBox = true;
            EXPECT_EQ(iface->role(), QAccessible::SpinBox);
            EXPECT_EQ(iface->text(QAccessible::Name), "Bet $");
            EXPECT_EQ(iface->valueInterface()->currentValue().toInt(), 1);
            QAccessibleTextInterface* text = iface->textInterface();
            EXPECT_EQ(text->text(0, text->characterCount()), "1");
        }
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    EXPECT_TRUE(metBetBox);
}

TEST_F(AccessibilityTest, TheBetBoxIsSetThroughItsValue)
{
    QAccessibleValueInterface* value = accessible("SpinEdit1")->valueInterface();
    ASSERT_NE(value, nullptr);
    value->setCurrentValue(12);
    EXPECT_EQ(betBox()->text(), "12");
}

// ---- the cells and the texts through a game ----

TEST_F(AccessibilityTest, CellsAreDescribedByTheirStateThroughAGame)
{
    for (int n = 1; n <= BoardNumbers; ++n)
        ASSERT_EQ(description(n), "not picked") << n;
    pick({7});
    form->onSelectGame2Clicked();
    pick({33});
    EXPECT_EQ(description(7), "picked on card A");
    EXPECT_EQ(description(33), "picked on card B");
    // A cell keeps its number as its name while its caption shows A or B.
    EXPECT_EQ(cell(7)->text(), "A");
    EXPECT_EQ(accessible(cell(7))->text(QAccessible::Name), "7");

    std::vector<QString> duringDraw;
    const int drawnFirst = expectedDraw()[0];
    services.atPump(2, [&] { duringDraw = {description(drawnFirst), description(7)}; });
    form->onPlayClicked();
    // Right after the first reveal: the first drawn number is drawn, the rest not yet.
    EXPECT_EQ(duringDraw, (std::vector<QString>{"drawn", drawnFirst == 7 ? "drawn" : "not drawn"}));
    for (int n = 1; n <= BoardNumbers; ++n)
        EXPECT_EQ(description(n), isDrawn(n) ? "drawn" : "not drawn") << n;
    form->onNewGameClicked();
    for (int n = 1; n <= BoardNumbers; ++n)
        ASSERT_EQ(description(n), "not picked") << n;
}

TEST_F(AccessibilityTest, EveryTextReadsWhatTheWindowShowsInEveryPhase)
{
    expectEveryTextAsShown();
    pick({3, 14});
    form->onSelectGame2Clicked();
    pick({25});
    expectEveryTextAsShown();
    services.atPump(5, [&] { expectEveryTextAsShown(); });
    form->onPlayClicked();
    expectEveryTextAsShown();
    EXPECT_TRUE(accessible("LAHits")->text(QAccessible::Name).startsWith("Game 1 Hit:  "));
    EXPECT_FALSE(accessible("Lwon2")->state().invisible);
    EXPECT_EQ(accessible("Panel1")->child(0)->text(QAccessible::Name), "K E N O");
    form->onResetClicked();
    expectEveryTextAsShown();
    EXPECT_EQ(accessible("LWinLoss")->text(QAccessible::Name), "  STAKE $1000");
    form->onNewGameClicked();
    expectEveryTextAsShown();
    EXPECT_TRUE(accessible("Lwon2")->state().invisible);
    EXPECT_EQ(accessible("Panel1")->child(0)->text(QAccessible::Name), "Select KENO Numbers");
}

// The list of the card that does not take picks is greyed, and says so.
TEST_F(AccessibilityTest, TheGreyedListIsToldAsDisabled)
{
    EXPECT_FALSE(accessible("LChosenA")->state().disabled);
    EXPECT_TRUE(accessible("LChosenB")->state().disabled);
    pick({4});
    form->onSelectGame2Clicked();
    EXPECT_TRUE(accessible("LChosenA")->state().disabled);
    EXPECT_FALSE(accessible("LChosenB")->state().disabled);
}

// ---- the cells' press action ----

TEST_F(AccessibilityTest, PressingACellPicksItAsAClickDoes)
{
    press(12);
    EXPECT_EQ(cellState(12), CellState::PickedA);
    EXPECT_EQ(labelText("LChosenA"), "Chosen Numbers:  12");
    EXPECT_EQ(labelText("LPlaying"), "Playing 1/1");
    EXPECT_FALSE(checkBox("chkGame3")->isEnabled());
    EXPECT_TRUE(services.calls().empty());
}

struct RefusalCase {
    const char* name;
    std::vector<int> picked;
    int pressed;
    std::vector<std::string> calls;
};

class PressRefusalTest : public AccessibilityTest,
                         public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PressRefusalTest, IsRefusedWithTheClicksMessage)
{
    const RefusalCase& c = GetParam();
    for (int n : c.picked)
        form->onCellClicked(n);
    services.clearCalls();
    press(c.pressed);
    EXPECT_EQ(services.calls(), c.calls);
    EXPECT_EQ(game.card(3).count, static_cast<int>(c.picked.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, PressRefusalTest,
    ::testing::Values(
        RefusalCase{"AlreadySelected", {9}, 9, {"beep", "message Number Already Selected"}},
        RefusalCase{"SixteenthPick",
                    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                    16,
                    {"message You Have the MAXIMUM 15 numbers selected!"}}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(AccessibilityTest, PressingACellDuringADrawIsIgnored)
{
    pick({5});
    services.atPump(3, [&] {
        accessible(cell(6))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    });
    form->onPlayClicked();
    QCoreApplication::processEvents();
    EXPECT_EQ(game.card(3).count, 1);
    EXPECT_EQ(services.count("message Number Already Selected"), 0);
    EXPECT_EQ(cellState(6), isDrawn(6) ? CellState::Drawn : CellState::Dimmed);
}

}  // namespace
}  // namespace zelvora
