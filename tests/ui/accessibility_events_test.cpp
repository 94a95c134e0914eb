// SPDX-License-Identifier: MIT
// The events the window sends to assistive technology as the game goes, recorded in-process
// while Qt's real accessibility bridge is active. The bridge is active only where a screen
// reader's buses run, never offscreen: this program runs under run_with_accessibility.py.

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/form_fixture.h"
#include "ui/widgets/announcer.h"

namespace zelvora {
namespace {

// One line per event of the kinds the window's own widgets send, naming the control by its
// design name ("Panel1.caption" for the board's caption, which has no object of its own).
std::vector<std::string> recorded;

std::string quoted(const QString& text)
{
    return "'" + text.toStdString() + "'";
}

void record(QAccessibleEvent* event)
{
    QAccessibleInterface* iface = event->accessibleInterface();
    if (iface == nullptr)
        return;
    QString who;
    if (event->object() != nullptr)
        who = event->object()->objectName();
    else if (iface->parent() != nullptr && iface->parent()->object() != nullptr)
        who = iface->parent()->object()->objectName() + ".caption";
    std::string line = who.toStdString();
    switch (event->type()) {
    case QAccessible::DescriptionChanged:
        line += " description " + quoted(iface->text(QAccessible::Description));
        break;
    case QAccessible::NameChanged: line += " name " + quoted(iface->text(QAccessible::Name)); break;
    case QAccessible::TextUpdated: {
        const auto* text = static_cast<QAccessibleTextUpdateEvent*>(event);
        line += " text " + std::to_string(text->changePosition()) + " "
            + quoted(text->textRemoved()) + " " + quoted(text->textInserted());
        break;
    }
    case QAccessible::ValueChanged:
        line += " value "
            + static_cast<QAccessibleValueChangeEvent*>(event)->value().toString().toStdString();
        break;
    default: return;
    }
    // Qt's own line edit inside the bet box reports its text too; that one is Qt's business.
    if (!who.isEmpty())
        recorded.push_back(line);
}

class AccessibilityEventsTest : public FormTest {
public:
    static void SetUpTestSuite()
    {
        // The bridge switches on once it has found the buses and the screen reader's status.
        ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 30000))
            << "Qt's accessibility bridge never became active: no accessibility bus?";
    }
    void SetUp() override
    {
        // A cell under the pointer tells every change at once: the display's pointer starts in
        // the middle of the screen, where the board opens, so it is put in a corner first.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCursor::setPos(screen.bottomRight());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == screen.bottomRight(); }, 5000))
            << "the pointer stays at " << QCursor::pos().x() << "," << QCursor::pos().y();
        FormTest::SetUp();
        ASSERT_FALSE(form->frameGeometry().contains(screen.bottomRight()));
        previous_ = QAccessible::installUpdateHandler(&record);
        recorded.clear();
    }
    void TearDown() override
    {
        QAccessible::installUpdateHandler(previous_);
        FormTest::TearDown();
    }
    // As a screen reader reads a cell it reaches.
    void readState(int number) const
    {
        QAccessible::queryAccessibleInterface(cell(number))->text(QAccessible::Description);
    }
    static std::vector<std::string> only(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& line : recorded)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }

private:
    QAccessible::UpdateHandler previous_ = nullptr;
};

// ---- each kind of change and what it tells, as a table ----

struct EventCase {
    const char* name;
    std::function<void(AccessibilityEventsTest&)> before;
    std::function<void(AccessibilityEventsTest&)> act;
    std::vector<std::string> told;
};

class EventTableTest : public AccessibilityEventsTest,
                       public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventTableTest, TellsWhatChangedAndNothingElse)
{
    const EventCase& c = GetParam();
    if (c.before)
        c.before(*this);
    recorded.clear();
    c.act(*this);
    EXPECT_EQ(recorded, c.told);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, EventTableTest,
    ::testing::Values(
        // The list tells only the number added, and the new line; Game 2 and Play Game 3 say
        // anew why they can or cannot be used. The cell's state is read when it is reached.
        EventCase{"Pick",
                  nullptr,
                  [](auto& t) { t.form->onCellClicked(7); },
                  {"LChosenA name 'Chosen Numbers:  7'", "LChosenA text 15 '' '  7'",
                   "LPlaying name 'Playing 1/1'", "LPlaying text 0 '' 'Playing 1/1'",
                   "btnPlay2 description ''",
                   "chkGame3 description 'Not available once numbers are picked, until New "
                   "Game.'"}},
        // A cell whose state a screen reader has read tells its change, as the focused one
        // does.
        EventCase{"PickOfACellReadBefore",
                  [](auto& t) { t.readState(7); },
                  [](auto& t) { t.form->onCellClicked(7); },
                  {"LNum7 description 'picked on card A'", "LChosenA name 'Chosen Numbers:  7'",
                   "LChosenA text 15 '' '  7'", "LPlaying name 'Playing 1/1'",
                   "LPlaying text 0 '' 'Playing 1/1'", "btnPlay2 description ''",
                   "chkGame3 description 'Not available once numbers are picked, until New "
                   "Game.'"}},
        // Pressed by its action, as a screen reader's activate does.
        EventCase{"PressOfACellReadBefore",
                  [](auto& t) { t.readState(7); },
                  [](auto& t) {
                      QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(t.cell(7));
                      cell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                      QCoreApplication::processEvents();
                  },
                  {"LNum7 description 'picked on card A'", "LChosenA name 'Chosen Numbers:  7'",
                   "LChosenA text 15 '' '  7'", "LPlaying name 'Playing 1/1'",
                   "LPlaying text 0 '' 'Playing 1/1'", "btnPlay2 description ''",
                   "chkGame3 description 'Not available once numbers are picked, until New "
                   "Game.'"}},
        EventCase{"PickOnCardB",
                  [](auto& t) {
                      t.form->onCellClicked(7);
                      t.form->onSelectGame2Clicked();
                  },
                  [](auto& t) { t.form->onCellClicked(33); },
                  {"LChosenB name 'Chosen Numbers:  33'", "LChosenB text 15 '' '  33'",
                   "LPlaying name 'Playing 1/1  1/1  1/2'", "LPlaying text 11 '' '  1/1  1/2'"}},
        // A refused pick changes nothing, so it tells nothing (its message box speaks).
        EventCase{"RefusedPick",
                  [](auto& t) { t.form->onCellClicked(7); },
                  [](auto& t) { t.form->onCellClicked(7); },
                  {}},
        // The stake tells only the figure that changed; the same text again tells nothing.
        EventCase{"Reset",
                  nullptr,
                  [](auto& t) {
                      t.form->onResetClicked();
                      t.form->onResetClicked();
                  },
                  {"LWinLoss name '  STAKE $1000'", "LWinLoss text 7 ': $ 1000' ' $1000'"}},
        EventCase{
            "BetValue", nullptr, [](auto& t) { t.betBox()->setValue(5); }, {"SpinEdit1 value 5"}}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

// ---- a whole draw, as a screen reader hears it ----

// Dimming the board at Play and freeing it at New Game are a look of the whole board: no cell
// tells them as they happen, whatever a screen reader has read. A drawn number is a change of
// its own, told by each cell read before; the labels tell their changes.
TEST_F(AccessibilityEventsTest, PlayAndNewGameTellOnlyTheDrawnCells)
{
    pick({5, 9});
    // A screen reader that has read the whole board, as its flat review does.
    for (int n = 1; n <= BoardNumbers; ++n)
        readState(n);
    recorded.clear();
    form->onPlayClicked();
    std::vector<std::string> cells = only("LNum");
    for (const std::string& line : only("Lnum"))
        cells.push_back(line);
    std::sort(cells.begin(), cells.end());
    std::vector<std::string> wanted;
    for (const int n : expectedDraw())
        wanted.push_back(cellName(n).toStdString() + " description 'drawn'");
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(cells, wanted);
    EXPECT_EQ(only("Panel1.caption"),
              (std::vector<std::string>{"Panel1.caption name 'K E N O'",
                                        "Panel1.caption text 0 'Select KENO Numbers' 'K E N O'"}));
    EXPECT_EQ(only("Lhit"),
              (std::vector<std::string>{"Lhit name 'Deduct $1 for EACH game'",
                                        "Lhit text 0 '' 'Deduct $1 for EACH game'"}));
    EXPECT_EQ(only("LAHits").size(), 2u) << "Game 1's hit line told no change";
    EXPECT_EQ(only("LWinLoss").size() % 2, 0u);
    EXPECT_GE(only("LWinLoss").size(), 2u) << "the charged stake told no change";

    recorded.clear();
    form->onNewGameClicked();
    EXPECT_EQ(only("LNum").size() + only("Lnum").size(), 0u);
    EXPECT_EQ(only("Panel1.caption"),
              (std::vector<std::string>{"Panel1.caption name 'Select KENO Numbers'",
                                        "Panel1.caption text 0 'K E N O' 'Select KENO Numbers'"}));
    EXPECT_EQ(only("LChosenA"),
              (std::vector<std::string>{"LChosenA name 'Chosen Numbers: '",
                                        "LChosenA text 16 ' 5  9' ''"}));
}

std::vector<std::string> reached;

void recordReached(QAccessibleEvent* event)
{
    const QString who = event->object() != nullptr ? event->object()->objectName() : QString();
    if (!who.startsWith(QLatin1String("LNum"), Qt::CaseInsensitive))
        return;
    if (event->type() == QAccessible::Focus)
        reached.push_back(who.toStdString() + " focus");
    else if (event->type() == QAccessible::DescriptionChanged)
        reached.push_back(who.toStdString() + " description "
                          + quoted(event->accessibleInterface()->text(QAccessible::Description)));
}

// What a cell says when it is reached is its state now: a cell a screen reader read before the
// draw and left dimmed tells its change just before it is told focused, and only a cell it had
// read; a drawn one told its change at its reveal; the cell with the focus tells at once.
TEST_F(AccessibilityEventsTest, AReadCellTellsItsChangeAsItIsReached)
{
    const DrawDeck::Drawn drawn = expectedDraw();
    const int drawnRead = drawn[3];
    const int undrawnRead = undrawn(1).front();
    const int undrawnUnread = undrawn(2).back();
    readState(drawnRead);
    readState(undrawnRead);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->onPlayClicked();
    reached.clear();
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&recordReached);
    for (const int n : {drawnRead, undrawnRead, undrawnUnread, undrawnRead})
        cell(n)->setFocus(Qt::OtherFocusReason);
    form->onNewGameClicked();  // frees the focused cell: told at once
    QAccessible::installUpdateHandler(previous);
    const auto name = [this](int n) { return cellName(n).toStdString(); };
    EXPECT_EQ(reached,
              (std::vector<std::string>{
                  name(drawnRead) + " focus", name(undrawnRead) + " description 'not drawn'",
                  name(undrawnRead) + " focus", name(undrawnUnread) + " focus",
                  name(undrawnRead) + " focus", name(undrawnRead) + " description 'not picked'"}));
}

// Each revealed number is told at its reveal, before the pump that shows it: a screen reader
// can say it while the draw goes on, not only at the end.
TEST_F(AccessibilityEventsTest, EachDrawnNumberIsToldBeforeTheNextOneIsRevealed)
{
    const DrawDeck::Drawn drawn = expectedDraw();
    std::vector<std::size_t> toldAtPump;
    for (int pump = 2; pump <= 40; pump += 2) {
        services.atPump(
            pump,
            [&] {
                std::size_t count = 0;
                for (const std::string& line : recorded)
                    if (line.find(" description 'drawn'") != std::string::npos)
                        ++count;
                toldAtPump.push_back(count);
            });
    }
    // A screen reader that has read the whole board, as its flat review does.
    for (int n = 1; n <= BoardNumbers; ++n)
        readState(n);
    form->onPlayClicked();
    std::vector<std::size_t> wanted;
    for (std::size_t k = 1; k <= drawn.size(); ++k)
        wanted.push_back(k);
    EXPECT_EQ(toldAtPump, wanted);
}

// ---- the keyboard on the board ----

std::vector<QObject*> focused;

void recordFocus(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::Focus)
        focused.push_back(event->object());
}

// A screen reader speaks the object that takes the focus: each cell the arrows reach must be
// told as focused, with nothing else in between.
TEST_F(AccessibilityEventsTest, EachCellTheBoardKeysReachIsToldAsFocused)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    button("btnReset")->setFocus(Qt::TabFocusReason);
    focused.clear();
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&recordFocus);
    const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    key(Qt::Key_F6);
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    key(Qt::Key_Left);  // back to the edge
    key(Qt::Key_Left);  // at the edge: no move, nothing told
    key(Qt::Key_Escape);
    QAccessible::installUpdateHandler(previous);
    EXPECT_EQ(focused,
              (std::vector<QObject*>{cell(1), cell(2), cell(12), cell(11), button("btnReset")}));
}

std::vector<std::pair<QObject*, QString>> shown;

void recordShown(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::ObjectShow && event->accessibleInterface() != nullptr)
        shown.emplace_back(event->object(), event->accessibleInterface()->text(QAccessible::Name));
}

// A screen reader speaks a notification when it is shown: each text must be shown on the note
// that holds it, and on a note other than the one before, round all the notes and past the end.
TEST_F(AccessibilityEventsTest, EachAnnouncedTextIsShownOnItsOwnNote)
{
    auto* announcer = form->findChild<Announcer*>();
    ASSERT_NE(announcer, nullptr);
    QStringList texts;
    for (int k = 0; k < Announcer::Notes + 3; ++k)
        texts << QString::number(k + 1);
    shown.clear();
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&recordShown);
    for (const QString& text : texts)
        announcer->announce(text);
    announcer->announce(QString());
    QAccessible::installUpdateHandler(previous);

    ASSERT_EQ(shown.size(), static_cast<std::size_t>(texts.size()));
    for (std::size_t k = 0; k < shown.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(shown[k].second, texts[static_cast<qsizetype>(k)]);
        EXPECT_EQ(shown[k].first->parent(), announcer);
        if (k > 0)
            EXPECT_NE(shown[k].first, shown[k - 1].first);
        if (k >= Announcer::Notes)
            EXPECT_EQ(shown[k].first, shown[k - Announcer::Notes].first);
    }
}

}  // namespace
}  // namespace zelvora
