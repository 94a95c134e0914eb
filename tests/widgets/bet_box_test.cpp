// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <climits>

#include "pixel_probe.h"
#include "tests/widgets/bet_box_arrow.h"
#include "ui/widgets/bet_box.h"
#include "ui/widgets/text_contrast.h"

namespace zelvora {
namespace {

// ---------------------------------------------------------------------------------------------
// The pure parse and clamp. The nastier rows are the kinds of input tools/fuzz-bet-box feeds
// them: blanks, signs, overflow, other scripts' digits, lone surrogates, NULs.

struct ParseCase {
    // Becomes the last part of the test's name through the generator lambda below, so it must be
    // unique in its table and free of blanks and signs: "PlusFive", not "+5".
    const char* name;
    QString text;
    int value;  // parseValue(text)
    QString clamped;  // clampedText(text)
};

// Reads up to the terminating zero unit, so a text that holds a NUL cannot be made with it; the
// two Nul rows build theirs from QChar(0) instead.
QString u(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// Needs no window and no box: the functions under test are static and work on a plain string.
class BetBoxParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(BetBoxParseTest, ReadsAndClampsTheText)
{
    const ParseCase& c = GetParam();
    // parseValue does not clamp to the box's range, it just saturates at the limits of int. "250"
    // must read as 250 here, while clampedText turns the same text into "100".
    EXPECT_EQ(BetBox::parseValue(c.text), c.value);
    EXPECT_EQ(BetBox::clampedText(c.text), c.clamped);
    // Clamping twice changes nothing, and what it leaves behind reads in range when it is a
    // whole number.
    const QString once = BetBox::clampedText(c.text);
    EXPECT_EQ(BetBox::clampedText(once), once);
    // parseValue alone cannot tell a real 1 from its fallback, since "1" and "1.5" both give 1.
    // parseWholeNumber can, so the range is checked just for texts that hold a number; the others
    // keep their text through the clamp.
    if (BetBox::parseWholeNumber(c.text)) {
        EXPECT_GE(BetBox::parseValue(once), BetBox::Minimum);
        EXPECT_LE(BetBox::parseValue(once), BetBox::Maximum);
    }
}

// A text that the clamp leaves exactly as typed.
ParseCase same(const char* name, QString text, int value)
{
    // Puts one string in both text and clamped, so "007" must stay "007" although its value is 7.
    return {name, text, value, text};
}

// Three outcomes run through the table. A whole number in range keeps its text, signs, zeros and
// blanks included: " 7 " stays " 7 ". One out of range is replaced by the bare limit, so "  250  "
// becomes "100" without its blanks and "-0" becomes "1". What is not a whole number reads as 1 and
// stays as typed. Past the limits of int the value sticks at INT_MAX or INT_MIN instead of
// wrapping, which keeps the clamp on the right side.
INSTANTIATE_TEST_SUITE_P(
    Texts, BetBoxParseTest,
    ::testing::Values(
        same("One", "1", 1), same("Hundred", "100", 100), same("Middle", "42", 42),
        ParseCase{"TwoHundredFifty", "250", 250, "100"}, ParseCase{"HundredOne", "101", 101, "100"},
        ParseCase{"Zero", "0", 0, "1"}, ParseCase{"MinusFive", "-5", -5, "1"},
        ParseCase{"MinusZero", "-0", 0, "1"}, same("PlusFive", "+5", 5),
        ParseCase{"PlusThousand", "+1000", 1000, "100"}, same("LeadingZeros", "007", 7),
        ParseCase{"ManyZeros", "000000000000000000000000000000", 0, "1"},
        ParseCase{"ZerosThenHundredOne", "0000000000000000000000000101", 101, "100"},
        same("Decimal", "1.5", 1), same("DecimalComma", "1,5", 1), same("Empty", "", 1),
        same("Blank", " ", 1), same("Letters", "abc", 1), same("DigitsThenLetters", "12ab", 1),
        same("Exponent", "1e3", 1), same("Hex", "0x10", 1), same("DelphiHex", "$10", 1),
        same("SignOnly", "-", 1), same("PlusOnly", "+", 1), same("DoubleSign", "--5", 1),
        same("MixedSigns", "+-5", 1), same("BlankAfterSign", "- 5", 1),
        same("InnerBlank", "1 2", 1), same("SurroundingBlanks", " 7 ", 7), same("Tab", "\t9\t", 9),
        ParseCase{"BlanksAroundBig", "  250  ", 250, "100"},
        ParseCase{"IntMax", "2147483647", INT_MAX, "100"},
        ParseCase{"IntMaxPlusOne", "2147483648", INT_MAX, "100"},
        ParseCase{"IntMin", "-2147483648", INT_MIN, "1"},
        ParseCase{"IntMinMinusOne", "-2147483649", INT_MIN, "1"},
        ParseCase{"Huge", "99999999999999999999999999999999999999", INT_MAX, "100"},
        ParseCase{"HugeNegative", "-99999999999999999999999999999999999", INT_MIN, "1"},
        ParseCase{"HugeWithBlanks", " +18446744073709551616 ", INT_MAX, "100"},
        // Digits of other scripts are not read as numbers: the player sees them unchanged.
        same("ArabicIndic", u(u"\u0661\u0662"), 1), same("Fullwidth", u(u"\uff15"), 1),
        same("Devanagari", u(u"\u0967\u0966\u0966"), 1), same("SuperscriptTwo", u(u"\u00b2"), 1),
        same("RomanTwelve", u(u"\u216b"), 1), same("FullwidthMinus", u(u"\uff0d5"), 1),
        same("UnicodeMinus", u(u"\u22125"), 1), same("DigitThenCombiningMark", u(u"5\u0301"), 1),
        same("LoneSurrogate",
             u(u"\xd800"
               "5"),
             1),
        same("Nul", QString(QChar(0)) + "5", 1), same("NulInside", "5" + QString(QChar(0)), 1),
        same("NoBreakBlanks", u(u"\u00a05\u00a0"), 5),
        ParseCase{"NoBreakAroundBig", u(u"\u00a0500"), 500, "100"}),
    [](const auto& info) { return std::string(info.param.name); });

// Length must not change the outcome: neither a wrap nor an early end of the scan may show.
TEST(BetBoxParse, HandlesALongTextOfDigits)
{
    const QString digits(100000, u'9');
    EXPECT_EQ(BetBox::parseValue(digits), INT_MAX);
    EXPECT_EQ(BetBox::clampedText(digits), QStringLiteral("100"));
    // The flaw is in the very last character, long after the digits have passed INT_MAX. A parser
    // that stopped at the overflow would give INT_MAX and clamp the text to "100"; the right
    // answer is the fallback 1 and an unchanged text.
    const QString noise = QString(100000, u'1') + u'x';
    EXPECT_EQ(BetBox::parseValue(noise), 1);
    EXPECT_EQ(BetBox::clampedText(noise), noise);
}

// ---------------------------------------------------------------------------------------------
// The live box in a shown, active window, beside a button to move the focus to.

class BetBoxTest : public ::testing::Test {
protected:
    // The box is made before the button, and Qt's default tab order follows creation, so Tab goes
    // from the box to "Reset" and wraps back. The tests that leave the box by Tab rest on this
    // order.
    void SetUp() override
    {
        window.resize(200, 100);
        box = new BetBox(&window);
        // The first size of the geometry table further down: 2 pixels of edge, 46 of text, 15 of
        // arrows and 2 of edge make 65.
        box->setGeometry(10, 10, 65, 34);
        // The colour tests need this font: its text pixels come in the one pen colour, with no
        // blended shades at the rims.
        box->setFont(test::crispFont(19, true));
        other = new QPushButton(QStringLiteral("Reset"), &window);
        other->setGeometry(100, 10, 60, 30);
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window. A fatal failure here keeps the test body from
        // running, so a window that never activates is not mistaken for a fault of the box.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Types into whatever holds the focus, one key event per character, as a keyboard would
    // (QTest::keyClicks drops everything beyond Latin-1).
    void type(const QString& text)
    {
        QWidget* target = QApplication::focusWidget();
        // A fatal assertion in a helper ends the helper, not the test that called it, so a caller
        // that depends on the typed text has to check it itself.
        ASSERT_NE(target, nullptr);
        for (QChar ch : text) {
            // The key code is 0 and the character travels in the event's text, so characters
            // without a Qt key code can be typed too. The loop goes by UTF-16 unit, and sendEvent
            // returns after delivery, so the text is up to date when type() ends.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(target, &press);
            QApplication::sendEvent(target, &release);
        }
    }

    // A new box shows "1", and typing without clearing it first would add to that digit. The
    // Backspace goes to the box rather than to its edit, as the box is what holds the focus.
    void focusBoxAndClear()
    {
        box->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), box);
        box->lineEdit()->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        ASSERT_EQ(box->text(), QString());
    }

    // Goes in through the window, which hands the key to whatever has the focus; that is how Tab
    // and the arrow keys can be tried without naming a target.
    void key(Qt::Key k) { QTest::keyClick(window.windowHandle(), k); }

    QWidget window;
    // Both widgets descend from window and are destroyed with it, so the raw pointers need no
    // delete.
    BetBox* box = nullptr;
    QPushButton* other = nullptr;
};

TEST_F(BetBoxTest, StartsAtOneAndIsATabStop)
{
    EXPECT_EQ(box->text(), QStringLiteral("1"));
    EXPECT_EQ(box->value(), 1);
    EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus);
    // Without a focus policy of their own the arrows are passed over by Tab and cannot take the
    // focus from the box when clicked.
    EXPECT_EQ(betBoxArrow(*box, QStringLiteral("Up"))->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(betBoxArrow(*box, QStringLiteral("Down"))->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(betBoxArrow(*box, QStringLiteral("Up"))->autoRepeat());
    EXPECT_TRUE(betBoxArrow(*box, QStringLiteral("Down"))->autoRepeat());
    other->setFocus();
    // The button is last in the tab order, so this Tab wraps round to the box. The next one must
    // land on the button again, with no stop between.
    key(Qt::Key_Tab);
    // The box holds the focus for its edit, which shows the caret.
    EXPECT_EQ(QApplication::focusWidget(), box);
    // QWidget::hasFocus() follows focus proxies, so the edit can answer true while the
    // application's focus widget is the box.
    EXPECT_TRUE(box->lineEdit()->hasFocus());
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), other) << "the arrows must not be tab stops";
}

// One table serves both the click test and the key test, so the two ways of stepping must give the
// same result from the same start.
struct StepCase {
    const char* name;
    QString start;
    int direction;  // +1 up, -1 down
    QString after;
};

// The fixture is already a gtest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in Test a second time.
class BetBoxStepTest : public BetBoxTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(BetBoxStepTest, ArrowClickSteps)
{
    const StepCase& c = GetParam();
    // Puts the focus outside the box first, so that the check at the end shows the click moved it.
    other->setFocus();
    box->setText(c.start);
    QToolButton* arrow =
        betBoxArrow(*box, c.direction > 0 ? QStringLiteral("Up") : QStringLiteral("Down"));
    // Clicked where it is drawn, through the window, so what lies on top is what is hit.
    const QPoint at = arrow->mapTo(&window, arrow->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(box->text(), c.after);
    // The arrows are no focus stops of their own; a click on them puts the focus in the box.
    EXPECT_EQ(QApplication::focusWidget(), box);
}

TEST_P(BetBoxStepTest, UpDownKeyStepsAndStaysInTheBox)
{
    const StepCase& c = GetParam();
    // setText keeps an out-of-range start as it is, and taking the focus must not clamp it either,
    // or the step would begin from another number.
    box->setText(c.start);
    box->setFocus(Qt::TabFocusReason);
    key(c.direction > 0 ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_EQ(box->text(), c.after);
    EXPECT_EQ(QApplication::focusWidget(), box);
}

// The step is taken from the number as typed and the sum is clamped afterwards. "250" down is 249,
// shown as "100"; clamping first would give "99". Likewise "0" up is "1", not "2". Text that is no
// number steps from its fallback: "1.5" counts as 1 and goes up to "2". The int limits must not
// overflow on the way.
INSTANTIATE_TEST_SUITE_P(Steps, BetBoxStepTest,
                         ::testing::Values(StepCase{"DownAtOneLeavesOne", "1", -1, "1"},
                                           StepCase{"UpAtHundredLeavesHundred", "100", +1, "100"},
                                           StepCase{"UpFromOne", "1", +1, "2"},
                                           StepCase{"DownFromFive", "5", -1, "4"},
                                           StepCase{"DownFromHundred", "100", -1, "99"},
                                           StepCase{"UpFromTypedTooBig", "250", +1, "100"},
                                           StepCase{"DownFromTypedTooBig", "250", -1, "100"},
                                           StepCase{"UpFromZero", "0", +1, "1"},
                                           StepCase{"DownFromNegative", "-5", -1, "1"},
                                           StepCase{"UpFromNotANumber", "1.5", +1, "2"},
                                           StepCase{"UpFromEmpty", "", +1, "2"},
                                           StepCase{"UpFromIntMax", "2147483647", +1, "100"},
                                           StepCase{"DownFromIntMin", "-2147483648", -1, "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The arrows share the right edge inside the two-pixel sunken edge: up over the top half,
// down over the rest. A click anywhere in a half steps its way; in the text, it steps nothing.
TEST_F(BetBoxTest, EachArrowTakesItsHalfOfTheRightEdge)
{
    // Height 34 less two edges of 2 leaves 30, so each arrow gets 15 and the lower starts at 2 +
    // 15 = 17. Height 33 leaves 29, split into 14 and 15, with the lower at 16. The arrows begin
    // at x = 2 + 46 = 48.
    const struct {
        const char* what;
        QSize box;
        QRect edit, up, down;
    } sizes[] = {
        {"the game's box", {65, 34}, {2, 2, 46, 30}, {48, 2, 15, 15}, {48, 17, 15, 15}},
        // The odd pixel goes to the lower arrow.
        {"an odd height", {65, 33}, {2, 2, 46, 29}, {48, 2, 15, 14}, {48, 16, 15, 15}},
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.what);
        box->resize(size.box);
        EXPECT_EQ(box->lineEdit()->geometry(), size.edit);
        EXPECT_EQ(betBoxArrow(*box, QStringLiteral("Up"))->geometry(), size.up);
        EXPECT_EQ(betBoxArrow(*box, QStringLiteral("Down"))->geometry(), size.down);

        // The points sit on the seams, where an error of one pixel shows. QRect's bottomRight() is
        // the last pixel inside: for the first size the up arrow ends at row 16 and the down arrow
        // starts at 17. The text point is column 47, right beside the arrows at 48.
        const struct {
            const char* where;
            QPoint at;  // in the box
            int after;  // from 50
        } clicks[] = {
            {"the up arrow's top corner", size.up.topLeft(), 51},
            {"the up arrow's lowest row", size.up.bottomRight(), 51},
            {"the down arrow's top row", size.down.topLeft(), 49},
            {"the down arrow's bottom corner", size.down.bottomRight(), 49},
            {"the text beside the middle", {size.edit.right(), size.down.top()}, 50},
        };
        for (const auto& click : clicks) {
            // Starts again from 50 for each click, so that steps do not add up from one point to
            // the next.
            box->setValue(50);
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              box->mapTo(&window, click.at));
            EXPECT_EQ(box->value(), click.after) << click.where;
        }
    }
}

TEST_F(BetBoxTest, HeldArrowRepeats)
{
    box->setValue(10);
    QToolButton* up = betBoxArrow(*box, QStringLiteral("Up"));
    const QPoint at = up->mapTo(&window, up->rect().center());
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    // qWait keeps the event loop running, which the repeat timer needs to fire; a plain sleep
    // would block it.
    QTest::qWait(1000);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    // One click would give 11, so 12 shows at least one repeat. The exact count depends on timing,
    // hence no tighter bound than the top of the range.
    EXPECT_GE(box->value(), 12);
    EXPECT_LE(box->value(), 100);
}

// Both ways of leaving, by Tab and by a click elsewhere, run over the same rows and must end
// alike.
struct TypedCase {
    const char* name;
    QString typed;
    QString shownAfterLeaving;
    int valueAfterLeaving;
};

class BetBoxTypingTest : public BetBoxTest, public ::testing::WithParamInterface<TypedCase> {};

// The typed text is kept while the player edits; only leaving the box clamps it.
TEST_P(BetBoxTypingTest, LeavingByTabClampsAWholeNumberOnly)
{
    const TypedCase& c = GetParam();
    focusBoxAndClear();
    type(c.typed);
    ASSERT_EQ(box->text(), c.typed);
    // While the box has the focus its value is what the text says, out of range or not: a typed
    // "250" gives value() 250 and clampedValue() 100.
    EXPECT_EQ(box->value(), BetBox::parseValue(c.typed));
    // Read before leaving (Play by its accelerator leaves the focus in the box), the clamped
    // value is already what the box will show.
    EXPECT_EQ(box->clampedValue(), c.valueAfterLeaving);
    key(Qt::Key_Tab);
    // Makes sure the focus really left; the two checks below would otherwise say nothing about
    // leaving.
    ASSERT_NE(QApplication::focusWidget(), box);
    EXPECT_EQ(box->text(), c.shownAfterLeaving);
    EXPECT_EQ(box->value(), c.valueAfterLeaving);
}

TEST_P(BetBoxTypingTest, LeavingByClickElsewhereClamps)
{
    const TypedCase& c = GetParam();
    focusBoxAndClear();
    type(c.typed);
    QTest::mouseClick(other, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), other);
    EXPECT_EQ(box->text(), c.shownAfterLeaving);
    EXPECT_EQ(box->value(), c.valueAfterLeaving);
}

// Typing goes character by character, so "-5" passes through "-" and "100" through "1" and "10",
// and none of these may be altered on the way. On leaving, "+7" keeps its plus because 7 is in
// range, while "ten", blanks and an empty text stay and count as 1.
INSTANTIATE_TEST_SUITE_P(
    Typed, BetBoxTypingTest,
    ::testing::Values(TypedCase{"TwoHundredFifty", "250", "100", 100},
                      TypedCase{"Zero", "0", "1", 1}, TypedCase{"MinusFive", "-5", "1", 1},
                      TypedCase{"InRange", "42", "42", 42}, TypedCase{"Hundred", "100", "100", 100},
                      TypedCase{"OneAndAHalf", "1.5", "1.5", 1},
                      TypedCase{"Letters", "ten", "ten", 1}, TypedCase{"Nothing", "", "", 1},
                      TypedCase{"Blanks", "   ", "   ", 1}, TypedCase{"Plus", "+7", "+7", 7},
                      TypedCase{"Huge", "99999999999999999999", "100", 100},
                      TypedCase{"HugeNegative", "-99999999999999999999", "1", 1},
                      TypedCase{"ArabicIndicDigits", u(u"\u0663\u0660"), u(u"\u0663\u0660"), 1},
                      TypedCase{"FullwidthDigits", u(u"\uff15\uff10"), u(u"\uff15\uff10"), 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Play disables the box while it may still hold the focus and a typed 250; the bet read after
// that must already be clamped.
class BetBoxDisableTest : public BetBoxTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BetBoxDisableTest, DisablingTheFocusedBoxClamps)
{
    const bool viaParent = GetParam();
    QWidget* container = new QWidget(&window);
    container->setGeometry(0, 50, 200, 50);
    // setParent hides the box, and showing the container afterwards brings it back. The order
    // matters: a box left hidden could not take the focus that the next steps need.
    box->setParent(container);
    box->setGeometry(10, 0, 65, 34);
    container->show();
    focusBoxAndClear();
    type(QStringLiteral("250"));
    // Confirms that the 250 is still unclamped here, so the clamp seen below comes from the
    // disabling.
    ASSERT_EQ(box->value(), 250);
    (viaParent ? container : static_cast<QWidget*>(box))->setEnabled(false);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(box->text(), QStringLiteral("100"));
    EXPECT_EQ(box->value(), 100);
    EXPECT_NE(QApplication::focusWidget(), box);
}

// Two instantiations, so that the prefix in a failing test's name tells which way of disabling
// broke.
INSTANTIATE_TEST_SUITE_P(Itself, BetBoxDisableTest, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(ThroughItsParent, BetBoxDisableTest, ::testing::Values(true));

// The other window has taken the focus by the time the box is disabled, so no loss of focus
// accompanies the disabling; the clamp must come from the disabling alone.
TEST_F(BetBoxTest, DisablingWhileTheWindowIsInactiveStillClamps)
{
    focusBoxAndClear();
    type(QStringLiteral("0"));
    QWidget elsewhere;
    elsewhere.resize(50, 50);
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_EQ(box->text(), QStringLiteral("0")) << "switching windows is not leaving the box";
    box->setEnabled(false);
    EXPECT_EQ(box->text(), QStringLiteral("1"));
}

TEST_F(BetBoxTest, SetTextKeepsTheTextAndSetValueClamps)
{
    box->setText(QStringLiteral("250"));
    EXPECT_EQ(box->text(), QStringLiteral("250"));
    EXPECT_EQ(box->value(), 250);
    // setValue clamps at once, without waiting for the box to be left: 0 gives "1" and 101 gives
    // "100".
    const std::vector<std::pair<int, QString>> cases = {
        {0, "1"},     {1, "1"},         {57, "57"},     {100, "100"},
        {101, "100"}, {INT_MAX, "100"}, {INT_MIN, "1"}, {-1, "1"}};
    for (const auto& [value, shown] : cases) {
        box->setValue(value);
        EXPECT_EQ(box->text(), shown) << value;
    }
}

TEST_F(BetBoxTest, StepByNeverOverflows)
{
    // The sum must not be formed in int: 50 + INT_MAX would overflow. Clamped, it is "100", and
    // 2147483647 + INT_MIN = -1 gives "1". A step of 0 still rewrites the text: "x" reads as 1 and
    // becomes "1".
    const std::vector<std::tuple<QString, int, QString>> cases = {{"50", 10, "60"},
                                                                  {"50", -10, "40"},
                                                                  {"50", INT_MAX, "100"},
                                                                  {"50", INT_MIN, "1"},
                                                                  {"2147483647", INT_MAX, "100"},
                                                                  {"-2147483648", INT_MIN, "1"},
                                                                  {"2147483647", INT_MIN, "1"},
                                                                  {"x", 0, "1"}};
    for (const auto& [start, steps, shown] : cases) {
        // setText lets the extreme starts stand; setValue would clamp them to 1 or 100 and the
        // sums would stay small.
        box->setText(start);
        box->stepBy(steps);
        EXPECT_EQ(box->text(), shown) << start.toStdString() << " by " << steps;
    }
}

TEST_F(BetBoxTest, PaintsItsTextAndBackgroundColours)
{
    const QColor Navy(0, 0, 128);
    const QColor Aqua(0, 255, 255);
    box->setTextColor(Navy);
    box->setBackgroundColor(Aqua);
    EXPECT_EQ(box->textColor(), Navy);
    box->setValue(88);
    // Set after the two colours on purpose of the checks below: a new palette must not undo them,
    // while its distinct shades let each line of the edge be told apart.
    box->setPalette(test::probePalette());
    const QImage image = test::render(*box);
    EXPECT_GT(test::countColor(image, Aqua), image.width() * image.height() / 3);
    // A sunken edge, as on the other edit boxes of the platform.
    EXPECT_TRUE(test::is(image, 0, 10, test::DarkColor));
    // The edge is two lines thick, an outer one at x = 0 and an inner one at x = 1. On the far
    // sides the outer line is read at the last column and the inner one at the second row from the
    // bottom. The background starts at x = 2, where the edit does.
    EXPECT_TRUE(test::is(image, 1, 10, test::ShadowColor));
    EXPECT_TRUE(test::is(image, image.width() - 1, 10, test::LightColor));
    EXPECT_TRUE(test::is(image, 10, image.height() - 2, test::MidlightColor));
    EXPECT_TRUE(test::is(image, 2, 10, Aqua));
    const QRect ink = test::boundsOf(image, Navy);
    // A null rectangle means no pixel of the text colour was found, and the bounds below would
    // then mean nothing.
    ASSERT_FALSE(ink.isNull());
    EXPECT_LT(ink.right(), box->width() - BetBox::ArrowWidth) << "text runs under the arrows";
    EXPECT_GT(ink.height(), 8);
}

TEST_F(BetBoxTest, DisabledItShowsItsValueGreyedYetReadableOnAqua)
{
    const QColor Navy(0, 0, 128);
    const QColor Aqua(0, 255, 255);
    box->setTextColor(Navy);
    box->setBackgroundColor(Aqua);
    box->setValue(88);
    // Cuts off the edge and the arrows, whose own colours would otherwise count as text colours.
    const QRect text = box->rect().adjusted(2, 2, -2 - BetBox::ArrowWidth, -2);
    // Taken before disabling, as the measure for the last check: the greyed digits must cover the
    // same rectangle.
    const QRect enabledInk = test::boundsOf(test::render(*box), Navy, text);
    ASSERT_FALSE(enabledInk.isNull());

    box->setEnabled(false);
    const QImage image = test::render(*box);
    const QMap<QRgb, int> inks = test::inkColours(image, Aqua, text);
    // The crisp font paints every text pixel in the one pen colour.
    ASSERT_EQ(inks.size(), 1) << "text colours: " << inks.size();
    const QColor ink = QColor::fromRgb(inks.firstKey());
    // Equal red, green and blue make a grey of any lightness; the contrast check that follows
    // decides whether that grey can be read on the background.
    EXPECT_TRUE(ink.red() == ink.green() && ink.green() == ink.blue())
        << "not grey: " << ink.name().toStdString();
    EXPECT_GE(contrastRatio(ink, Aqua), ReadableContrast) << ink.name().toStdString();
    // The same digits as when enabled, only greyed.
    EXPECT_EQ(test::boundsOf(image, ink, text), enabledInk);
}

}  // namespace
}  // namespace zelvora
