// SPDX-License-Identifier: MIT
// What each widget kind tells assistive technology, read back through Qt's accessibility
// interfaces as a screen reader's bridge reads them.
#include <QAccessible>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/widgets/bet_box_arrow.h"
#include "ui/widgets/bet_box.h"
#include "ui/widgets/number_cell.h"
#include "ui/widgets/opaque_label.h"
#include "ui/widgets/panel.h"

namespace zelvora {
namespace {

// Qt makes the interface on the first query and keeps it in its own cache, so callers borrow the
// pointer and never delete it. A missing interface is recorded as a failure but null is still
// returned, because gtest's ASSERT macros can't be used in a function that returns a value.
QAccessibleInterface* accessible(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(iface, nullptr);
    return iface;
}

// Reads from 0 to characterCount(), so the count and the range reading are exercised together. A
// kind with no text interface fails the test here and yields an empty string instead of a null
// dereference.
QString wholeText(QAccessibleInterface* iface)
{
    QAccessibleTextInterface* text = iface->textInterface();
    EXPECT_NE(text, nullptr) << "no text interface";
    return text != nullptr ? text->text(0, text->characterCount()) : QString();
}

// ---- role, name, description and text of each kind, as a table ----

struct KindCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters and digits.
    const char* what;
    // Called inside the test body, so the widget is built under that test's own window, which
    // deletes it.
    std::function<QWidget*(QWidget* parent)> make;
    QAccessible::Role role;
    QString name;
    QString description;
    // The text interface's whole text, where the kind has one.
    std::optional<QString> text;
};

class KindTest : public ::testing::TestWithParam<KindCase> {};

// Builds one widget from its table row, shows its window and compares the interface with the row.
// The description is compared even when the row's is empty, so a kind that starts to give one
// fails here.
TEST_P(KindTest, TellsItsRoleNameDescriptionAndText)
{
    const KindCase& c = GetParam();
    QWidget window;
    QWidget* widget = c.make(&window);
    window.show();
    QAccessibleInterface* iface = accessible(widget);
    ASSERT_NE(iface, nullptr);
    EXPECT_TRUE(iface->isValid());
    EXPECT_EQ(iface->role(), c.role);
    EXPECT_EQ(iface->text(QAccessible::Name), c.name);
    EXPECT_EQ(iface->text(QAccessible::Description), c.description);
    // An absent text skips the check, while an empty one is still compared: "emptyLabel" must have
    // a text interface that reads as nothing.
    if (c.text)
        EXPECT_EQ(wholeText(iface), *c.text);
    EXPECT_EQ(iface->parent()->object(), &window);
}

// Takes the number and the caption apart, so a row can make them differ: number 8 captioned "B"
// must still be named "8".
NumberCell* cellShowing(QWidget* parent, int number, const char* caption, const char* state)
{
    auto* cell = new NumberCell(number, parent);
    cell->setText(QString::fromLatin1(caption));
    cell->setStateDescription(QString::fromLatin1(state));
    return cell;
}

// Sets no accessible name, so what a row expects as the name has to come from the text itself.
OpaqueLabel* labelReading(QWidget* parent, const char* text)
{
    auto* label = new OpaqueLabel(parent);
    label->setText(QString::fromLatin1(text));
    return label;
}

// The last argument names each test after its row's first field. The bet box leaves its text out
// here although it has a text interface; the tests further down read it.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KindTest,
    ::testing::Values(
        // A cell answers to its number whatever its caption shows.
        KindCase{"cell", [](QWidget* p) { return cellShowing(p, 27, "27", "not picked"); },
                 QAccessible::Button, "27", "not picked", std::nullopt},
        KindCase{"pickedCell",
                 [](QWidget* p) { return cellShowing(p, 8, "B", "picked on card B"); },
                 QAccessible::Button, "8", "picked on card B", std::nullopt},
        // The blanks of a status text are part of what it shows.
        KindCase{"label", [](QWidget* p) { return labelReading(p, "  STAKE $-3"); },
                 QAccessible::StaticText, "  STAKE $-3", "", QString("  STAKE $-3")},
        KindCase{"emptyLabel", [](QWidget* p) { return labelReading(p, ""); },
                 QAccessible::StaticText, "", "", QString()},
        KindCase{"namedLabel",
                 [](QWidget* p) {
                     OpaqueLabel* label = labelReading(p, "Fast   Slow");
                     // A name set by hand replaces the text as the name only: the text interface
                     // must still read "Fast   Slow", blanks included.
                     label->setAccessibleName("Speed caption");
                     return label;
                 },
                 QAccessible::StaticText, "Speed caption", "", QString("Fast   Slow")},
        KindCase{"panel", [](QWidget* p) { return new Panel(p); }, QAccessible::Grouping, "", "",
                 std::nullopt},
        KindCase{"betBox",
                 [](QWidget* p) {
                     auto* box = new BetBox(p);
                     box->setAccessibleName("Bet $");
                     box->setText("12");
                     return box;
                 },
                 QAccessible::SpinBox, "Bet $", "", std::nullopt}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.what); });

// ---- the cell's press action ----

TEST(NumberCellAccessible, PressClicksTheCellFromTheEventLoopNotInsideTheCall)
{
    NumberCell cell(42);
    cell.show();
    // Records each emission with its arguments, so both the number of clicks and the number they
    // carry can be checked.
    QSignalSpy clicks(&cell, &NumberCell::clicked);
    QAccessibleActionInterface* action = accessible(&cell)->actionInterface();
    ASSERT_NE(action, nullptr);
    // Compares the whole list, so press must be the one action offered; the toggle request below
    // relies on that.
    EXPECT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    EXPECT_TRUE(action->keyBindingsForAction(QAccessibleActionInterface::pressAction()).isEmpty());

    action->doAction(QAccessibleActionInterface::pressAction());
    // The caller has its answer before the click's handler runs (it may open a modal box).
    EXPECT_EQ(clicks.count(), 0);
    // Delivers the queued press. Without a turn of the event loop the count would stay at 0.
    QCoreApplication::processEvents();
    ASSERT_EQ(clicks.count(), 1);
    // The first argument of the first emission: the signal carries the cell's number, 42.
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 42);

    // The events are processed again before counting, so a click wrongly queued for this action
    // would show up as a second one.
    action->doAction(QAccessibleActionInterface::toggleAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks.count(), 1) << "an action the cell does not offer clicked it";
}

// Orca's flat review clicks the middle of a cell and, when it cannot see the pointer move,
// also uses the press action: one press of the player's must pick once, not pick and then
// be refused as already selected.
struct PressSequence {
    const char* name;
    std::vector<bool> byPointer;  // in order: a pointer click, else the press action
    // Clicks expected from the whole sequence, after a pointer click and a press action next to
    // each other have been merged into one.
    int clicks;
};

class NumberCellPressTest : public ::testing::TestWithParam<PressSequence> {};

// Plays the steps in order on one cell and counts the clicks. In {true, false, true} the pointer
// click counts, the action after it is taken as the same press, and the last pointer click counts
// again, which makes 2. Two steps of the same kind are never merged.
TEST_P(NumberCellPressTest, APointerClickAndThePressActionTogetherAreOnePress)
{
    const PressSequence& c = GetParam();
    QWidget window;
    window.resize(60, 60);
    auto* cell = new NumberCell(12, &window);
    // The cell covers 10 to 34 in both directions, so the point (22, 22) used for the pointer is
    // its middle.
    cell->setGeometry(10, 10, 25, 25);
    window.show();
    // The clicks go to the native window, so it has to be on screen before the first one is sent.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(cell, &NumberCell::clicked);
    for (const bool pointer : c.byPointer) {
        if (pointer) {
            // Sent to the window and not to the cell, so Qt finds the widget under the point and
            // delivers the click as it would a real one.
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(22, 22));
        } else {
            accessible(cell)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
            // Lets the queued press finish before the next step, so that the steps take effect in
            // the order listed.
            QCoreApplication::processEvents();
        }
    }
    EXPECT_EQ(clicks.count(), c.clicks);
}

INSTANTIATE_TEST_SUITE_P(Sequences, NumberCellPressTest,
                         ::testing::Values(PressSequence{"ActionThenPointer", {false, true}, 1},
                                           PressSequence{"PointerThenAction", {true, false}, 1},
                                           PressSequence{"TwoPointerClicks", {true, true}, 2},
                                           PressSequence{"TwoActions", {false, false}, 2},
                                           PressSequence{
                                               "AThirdIsAPressOfItsOwn", {true, false, true}, 2}),
                         [](const ::testing::TestParamInfo<PressSequence>& info) {
                             return std::string(info.param.name);
                         });

TEST(NumberCellAccessible, PressIsIgnoredWhileAModalWindowBlocksTheCell)
{
    QWidget window;
    auto* cell = new NumberCell(5, &window);
    window.show();
    QSignalSpy clicks(cell, &NumberCell::clicked);
    QDialog box(&window);
    box.setModal(true);
    box.show();
    // The test means nothing unless the box really blocks the window, so it stops here if the box
    // is not the active modal widget.
    ASSERT_EQ(QApplication::activeModalWidget(), &box);
    accessible(cell)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks.count(), 0) << "a click through the modal box";
    box.hide();
    // The same press works once the box is hidden. A total of exactly 1 also shows that the
    // blocked press was dropped and not kept for later.
    accessible(cell)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks.count(), 1);
}

TEST(NumberCellAccessible, APressQueuedForACellThatIsGoneIsDropped)
{
    auto cell = std::make_unique<NumberCell>(9);
    // A plain counter outside the cell, so it can still be read after the cell is destroyed.
    int clicks = 0;
    QObject::connect(cell.get(), &NumberCell::clicked, [&clicks] { ++clicks; });
    accessible(cell.get())->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The cell goes while its press is still waiting in the event queue; processing the events
    // afterwards must neither reach it nor count a click.
    cell.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
}

// ---- the label's text interface and states ----

struct TextRangeCase {
    // Offsets count characters from 0 and the end is exclusive: 13 to 14 reads the single "3" of
    // the label's text. The bet box's range tests use this type too.
    int start;
    // An end of -1 means up to the end of the text. Any other end below the start gives an empty
    // string.
    int end;
    const char* expected;
};

class LabelTextRangeTest : public ::testing::TestWithParam<TextRangeCase> {};

// The label is never shown: its text must be readable without a visible window.
TEST_P(LabelTextRangeTest, ReadsAnyRangeClampedToTheText)
{
    OpaqueLabel label;
    label.setText("Game 1 Hit:  3 Out of 5");
    QAccessibleTextInterface* text = accessible(&label)->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 23);
    EXPECT_EQ(text->text(GetParam().start, GetParam().end), GetParam().expected);
}

// A start of -7 counts as 0, so -7 to 4 reads "Game", and 22 to 1000 stops at the last character,
// "5". The pair of integer limits catches arithmetic on the raw offsets: end minus start would
// overflow an int.
INSTANTIATE_TEST_SUITE_P(Ranges, LabelTextRangeTest,
                         ::testing::Values(TextRangeCase{0, 23, "Game 1 Hit:  3 Out of 5"},
                                           TextRangeCase{0, -1, "Game 1 Hit:  3 Out of 5"},
                                           TextRangeCase{13, 14, "3"}, TextRangeCase{-7, 4, "Game"},
                                           TextRangeCase{22, 1000, "5"}, TextRangeCase{30, 40, ""},
                                           TextRangeCase{10, 5, ""},
                                           TextRangeCase{std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max(),
                                                         "Game 1 Hit:  3 Out of 5"}));

TEST(OpaqueLabelAccessible, FollowsTheTextAndTellsHiddenAndGreyed)
{
    QWidget window;
    auto* label = new OpaqueLabel(&window);
    label->setText("Chosen Numbers:");
    window.show();
    // Taken before the text changes, so the checks below show that the interface reads the label
    // at each call and holds no copy of the first text.
    QAccessibleInterface* iface = accessible(label);
    label->setText("Chosen Numbers:  7");
    EXPECT_EQ(iface->text(QAccessible::Name), "Chosen Numbers:  7");
    EXPECT_EQ(wholeText(iface), "Chosen Numbers:  7");
    EXPECT_FALSE(iface->state().disabled);
    EXPECT_FALSE(iface->state().invisible);
    label->setEnabled(false);
    EXPECT_TRUE(iface->state().disabled);
    label->hide();
    EXPECT_TRUE(iface->state().invisible);
    // A text has no caret and no selection to change.
    QAccessibleTextInterface* text = iface->textInterface();
    text->setSelection(0, 0, 5);
    text->addSelection(0, 5);
    EXPECT_EQ(text->selectionCount(), 0);
}

// ---- the panel and its caption ----

TEST(PanelAccessible, ACaptionIsTheFirstChildAStaticTextWhereItIsDrawn)
{
    QWidget window;
    auto* panel = new Panel(&window);
    panel->setGeometry(10, 20, 289, 257);
    panel->setBorderSingle(true);
    panel->setCaption("Select KENO Numbers");
    // The order of creation matters: with the caption at index 0, these two must come out at 1 and
    // 2.
    auto* first = new OpaqueLabel(panel);
    auto* second = new NumberCell(1, panel);
    window.show();

    QAccessibleInterface* iface = accessible(panel);
    // Two child widgets and the caption, which is no widget but counts as a child.
    ASSERT_EQ(iface->childCount(), 3);
    QAccessibleInterface* caption = iface->child(0);
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isValid());
    // The caption is drawn by the panel and has no object of its own, so its parent, window, place
    // and visibility have to be worked out from the panel.
    EXPECT_EQ(caption->object(), nullptr);
    EXPECT_EQ(caption->role(), QAccessible::StaticText);
    EXPECT_EQ(caption->text(QAccessible::Name), "Select KENO Numbers");
    EXPECT_EQ(wholeText(caption), "Select KENO Numbers");
    EXPECT_EQ(caption->parent(), iface);
    EXPECT_EQ(caption->childCount(), 0);
    EXPECT_EQ(caption->window(), window.windowHandle());
    EXPECT_EQ(iface->indexOfChild(caption), 0);
    // The children follow in their order, each found at its index.
    EXPECT_EQ(iface->child(1)->object(), first);
    EXPECT_EQ(iface->child(2)->object(), second);
    EXPECT_EQ(iface->indexOfChild(iface->child(2)), 2);
    // One past the last child gives null, so a client that walks too far gets an answer it can
    // test.
    EXPECT_EQ(iface->child(3), nullptr);
    // Where the caption is drawn, in screen coordinates, inside the panel.
    const QRect drawn = panel->captionRect();
    // captionRect() is in the panel's coordinates. Only its corner needs mapping to the screen, as
    // the size stays the same.
    EXPECT_EQ(caption->rect(), QRect(panel->mapToGlobal(drawn.topLeft()), drawn.size()));
    EXPECT_TRUE(iface->rect().contains(caption->rect()));
    EXPECT_FALSE(drawn.isEmpty());

    panel->setCaption("K E N O");
    EXPECT_EQ(iface->child(0)->text(QAccessible::Name), "K E N O");
    // Clients may hold on to the pointer they were given, so a new caption must change what the
    // interface says and not replace it.
    EXPECT_EQ(iface->child(0), caption) << "one caption interface for the panel's life";
    panel->hide();
    EXPECT_TRUE(caption->state().invisible);
}

TEST(PanelAccessible, APanelWithoutCaptionListsOnlyItsChildren)
{
    Panel panel;
    auto* label = new OpaqueLabel(&panel);
    QAccessibleInterface* iface = accessible(&panel);
    // Without a caption nothing takes index 0, so the indexes are not shifted as they are in the
    // test above.
    ASSERT_EQ(iface->childCount(), 1);
    EXPECT_EQ(iface->child(0)->object(), label);
    EXPECT_EQ(iface->indexOfChild(iface->child(0)), 0);
}

TEST(PanelAccessible, TheCaptionInterfaceGoesWithThePanel)
{
    auto panel = std::make_unique<Panel>();
    panel->setCaption("Board");
    // Keeps the id and not the pointer: after the panel is gone an id can still be looked up,
    // while the pointer would dangle.
    const QAccessible::Id id = QAccessible::uniqueId(accessible(panel.get())->child(0));
    ASSERT_NE(QAccessible::accessibleInterface(id), nullptr);
    panel.reset();
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

// ---- the bet box's value ----

class BetBoxAccessibleTest : public ::testing::Test {
public:
    // A fatal failure here makes gtest skip the test body, so the tests built on this fixture use
    // iface and value without checking them for null.
    void SetUp() override
    {
        box.setAccessibleName("Bet $");
        box.show();
        iface = accessible(&box);
        ASSERT_NE(iface, nullptr);
        value = iface->valueInterface();
        ASSERT_NE(value, nullptr);
    }
    BetBox box;
    // Borrowed from Qt's cache, like the value interface below, and good for as long as the box
    // lives.
    QAccessibleInterface* iface = nullptr;
    QAccessibleValueInterface* value = nullptr;
};

TEST_F(BetBoxAccessibleTest, TellsTheValueTheBoxReadsWithItsRangeAndText)
{
    EXPECT_EQ(value->minimumValue().toInt(), BetBox::Minimum);
    EXPECT_EQ(value->maximumValue().toInt(), BetBox::Maximum);
    EXPECT_EQ(value->minimumStepSize().toInt(), 1);
    box.setText("37");
    EXPECT_EQ(value->currentValue().toInt(), 37);
    EXPECT_EQ(iface->text(QAccessible::Value), "37");
    // Text that is not a whole number reads as 1, as the draw reads it; the text stays.
    box.setText("1.5");
    EXPECT_EQ(value->currentValue().toInt(), 1);
    EXPECT_EQ(iface->text(QAccessible::Value), "1.5");
    // Its text is the edit's, read through the box.
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), "1.5");
    // The caret is moved on the edit and read through the box, which shows that the box keeps no
    // caret position of its own.
    box.lineEdit()->setCursorPosition(1);
    EXPECT_EQ(text->cursorPosition(), 1);
}

// The edit and the two arrows are the box's children, and each knows its place in it. The edit
// is the text the box shows and never claims the focus: a screen reader told of its text
// changes must not move its focus off the spin box, which tells the value.
TEST_F(BetBoxAccessibleTest, ItsEditAndArrowsAreItsChildrenBothWays)
{
    const std::vector<std::pair<QWidget*, QString>> parts{
        {box.lineEdit(), QString()},
        {betBoxArrow(box, QStringLiteral("Up")), QStringLiteral("Up")},
        {betBoxArrow(box, QStringLiteral("Down")), QStringLiteral("Down")}};
    ASSERT_EQ(iface->childCount(), static_cast<int>(parts.size()));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        QAccessibleInterface* part = accessible(parts[i].first);
        EXPECT_EQ(iface->child(static_cast<int>(i)), part) << i;
        EXPECT_EQ(iface->indexOfChild(part), static_cast<int>(i)) << i;
        EXPECT_EQ(part->parent(), iface) << i;
        if (!parts[i].second.isEmpty())
            EXPECT_EQ(part->text(QAccessible::Name), parts[i].second);
    }
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    box.setFocus();
    box.setText("42");
    QAccessibleInterface* edit = accessible(box.lineEdit());
    EXPECT_EQ(edit->role(), QAccessible::StaticText);
    EXPECT_FALSE(edit->state().focused);
    EXPECT_FALSE(edit->state().focusable);
    EXPECT_TRUE(iface->state().focused);
    EXPECT_EQ(wholeText(edit), "42");
}

// The box's text interface reads and moves the edit's text by any offsets a screen reader
// sends, clamped to the text; its caret and selection are the edit's.
class BetBoxTextRangeTest : public BetBoxAccessibleTest,
                            public ::testing::WithParamInterface<TextRangeCase> {};

// The offsets follow the label's rules on a shorter text: 3 to 1000 reads "4", and 9 to 12, wholly
// past the end, reads nothing.
TEST_P(BetBoxTextRangeTest, ReadsAnyRangeClampedToTheText)
{
    box.setText("1234");
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 4);
    EXPECT_EQ(text->text(GetParam().start, GetParam().end), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Ranges, BetBoxTextRangeTest,
                         ::testing::Values(TextRangeCase{0, 4, "1234"},
                                           TextRangeCase{0, -1, "1234"}, TextRangeCase{1, 3, "23"},
                                           TextRangeCase{-7, 2, "12"}, TextRangeCase{3, 1000, "4"},
                                           TextRangeCase{9, 12, ""}, TextRangeCase{3, 1, ""},
                                           TextRangeCase{std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max(), "1234"}));

TEST_F(BetBoxAccessibleTest, ItsCaretSelectionAndCharactersAreTheEdits)
{
    box.setText("250");
    QAccessibleTextInterface* text = iface->textInterface();
    // A range inside the text, one running past its end, and one given end first.
    const std::vector<TextRangeCase> selections{
        {1, 2, "5"}, {0, 1, "2"}, {2, 1, "5"}, {1, 99, "50"}};
    for (const TextRangeCase& wanted : selections) {
        text->setSelection(0, wanted.start, wanted.end);
        EXPECT_EQ(box.lineEdit()->selectedText(), wanted.expected)
            << wanted.start << ".." << wanted.end;
    }
    EXPECT_EQ(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);
    text->setCursorPosition(-4);
    EXPECT_EQ(box.lineEdit()->cursorPosition(), 0);
    text->setCursorPosition(2);
    EXPECT_EQ(text->cursorPosition(), 2);
    // Each character stands where the edit draws it, left to right, and is found there.
    QRect previous;
    for (int i = 0; i < 3; ++i) {
        const QRect at = text->characterRect(i);
        ASSERT_FALSE(at.isEmpty()) << i;
        EXPECT_TRUE(box.lineEdit()->rect().contains(box.lineEdit()->mapFromGlobal(at.center())))
            << i;
        if (i > 0)
            EXPECT_GE(at.left(), previous.right()) << i;
        EXPECT_EQ(text->offsetAtPoint(at.topLeft() + QPoint(1, at.height() / 2)), i) << i;
        previous = at;
    }
    EXPECT_TRUE(text->characterRect(3).isEmpty());
    EXPECT_EQ(text->offsetAtPoint(box.mapToGlobal(QPoint(-50, -50))), -1);
}

// Tab into the box selects its text, and leaving drops the selection. Only the focused box
// tells a selection: a screen reader that had heard it from the edit says "Text unselected."
// as the edit drops it, on every way out of the box.
TEST(BetBoxSelection, OnlyTheFocusedBoxTellsASelectionNeverItsEdit)
{
    QWidget window;
    auto* before = new QToolButton(&window);
    auto* box = new BetBox(&window);
    auto* after = new QToolButton(&window);
    before->setFocusPolicy(Qt::StrongFocus);
    after->setFocusPolicy(Qt::StrongFocus);
    box->move(0, 40);
    after->move(0, 90);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    box->setText("250");
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(box->hasFocus());
    QAccessibleTextInterface* boxText = accessible(box)->textInterface();
    QAccessibleTextInterface* editText = accessible(box->lineEdit())->textInterface();
    ASSERT_NE(editText, nullptr);
    EXPECT_EQ(boxText->selectionCount(), 1);
    EXPECT_EQ(editText->selectionCount(), 0);
    int start = -1;
    int end = -1;
    editText->selection(0, &start, &end);
    EXPECT_EQ(end - start, 0);
    QTest::keyClick(box, Qt::Key_Tab);
    ASSERT_TRUE(after->hasFocus());
    EXPECT_EQ(boxText->selectionCount(), 0);
    EXPECT_EQ(editText->selectionCount(), 0);
}

struct SetValueCase {
    double wanted;
    const char* shown;
};

class BetBoxSetValueTest : public BetBoxAccessibleTest,
                           public ::testing::WithParamInterface<SetValueCase> {};

// Every case starts from 50, so a result of "50" means that the value was refused. 250 is cut to
// 100, 0 is raised to 1 and 2.6 is rounded to 3.
TEST_P(BetBoxSetValueTest, SetsAWholeNumberInTheRange)
{
    box.setText("50");
    value->setCurrentValue(GetParam().wanted);
    EXPECT_EQ(box.text(), GetParam().shown);
}

// 1e300 is finite, so it is cut to 100 like any large value, but it does not fit an int: the range
// has to be applied before the conversion. Infinity is refused instead of being cut.
INSTANTIATE_TEST_SUITE_P(
    Values, BetBoxSetValueTest,
    ::testing::Values(SetValueCase{7, "7"}, SetValueCase{100, "100"}, SetValueCase{250, "100"},
                      SetValueCase{0, "1"}, SetValueCase{-3, "1"}, SetValueCase{2.6, "3"},
                      SetValueCase{1e300, "100"}, SetValueCase{-1e300, "1"},
                      // Nothing that is not a finite number changes the box.
                      SetValueCase{std::nan(""), "50"},
                      SetValueCase{std::numeric_limits<double>::infinity(), "50"}));

TEST_F(BetBoxAccessibleTest, TextThatIsNoNumberSetsNothing)
{
    box.setText("50");
    // Qt converts such text to 0 and reports the failure separately. If that report were ignored,
    // the 0 would be raised to the minimum and the box would show 1.
    value->setCurrentValue(QString("lots"));
    EXPECT_EQ(box.text(), "50");
    value->setCurrentValue(QString("8"));
    EXPECT_EQ(box.text(), "8");
}

TEST_F(BetBoxAccessibleTest, StepsThroughItsActionsWithinTheRange)
{
    QAccessibleActionInterface* action = iface->actionInterface();
    ASSERT_NE(action, nullptr);
    // Looks for the two step actions without comparing the whole list, so the box may offer others
    // as well.
    EXPECT_TRUE(action->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    EXPECT_TRUE(action->actionNames().contains(QAccessibleActionInterface::decreaseAction()));
    box.setText("99");
    action->doAction(QAccessibleActionInterface::increaseAction());
    // The first step takes 99 to 100; the second has nowhere to go and must leave 100 instead of
    // wrapping or passing the limit. The two steps down from 2 test the lower end likewise.
    action->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(box.text(), "100");
    box.setText("2");
    action->doAction(QAccessibleActionInterface::decreaseAction());
    action->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(box.text(), "1");
}

// A disabled box (a draw runs) keeps its bet: nothing sets it, as no key can.
TEST_F(BetBoxAccessibleTest, ADisabledBoxCannotBeSetOrStepped)
{
    box.setText("5");
    box.setEnabled(false);
    value->setCurrentValue(9);
    // Each way of changing the bet would leave its own trace: 9 from setting the value, 6 from a
    // step up from 5.
    iface->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(box.text(), "5");
    EXPECT_TRUE(iface->state().disabled);
    EXPECT_FALSE(iface->state().editable);
    box.setEnabled(true);
    // The same value that was refused above is accepted once the box is enabled, so the refusal
    // came from the disabled state.
    value->setCurrentValue(9);
    EXPECT_EQ(box.text(), "9");
    EXPECT_TRUE(iface->state().editable);
}

// The box itself takes the focus, also when its edit is clicked or focused: the focused
// object a screen reader is told of is the spin box.
TEST_F(BetBoxAccessibleTest, IsTheFocusedObjectWhereverTheFocusIsPut)
{
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    // Asks for the focus on the edit, yet the box must be the widget that ends up with it.
    box.lineEdit()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &box);
    EXPECT_TRUE(iface->state().focused);
    EXPECT_TRUE(iface->state().focusable);
    box.clearFocus();
    EXPECT_FALSE(iface->state().focused);
}

}  // namespace
}  // namespace zelvora
