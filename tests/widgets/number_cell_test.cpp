// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "pixel_probe.h"
#include "ui/widgets/number_cell.h"

namespace zelvora {
namespace {

// Checks a numbered cell widget from the outside, by the pixels it paints and the clicked signal
// it emits. The paint tests grab a single cell or a small board into an image and probe it with
// the pixel_probe.h helpers, which compare exact RGB values. The click and focus tests drive a
// shown window instead, so they first wait until it is exposed or active. Cells of 25 pixels span
// indexes 0 to 24, which the probed coordinates build on.
const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);
const QColor Red(255, 0, 0);
const QColor Gray(128, 128, 128);

TEST(NumberCellPaint, DrawsABlackOnePixelBorderOnItsOuterEdge)
{
    NumberCell cell(8);
    cell.setGeometry(0, 0, 25, 25);
    cell.setFont(test::crispFont(16, true));
    // The text is red here so that black pixels can come only from the border, which the count at
    // the end of the test relies on.
    cell.setTextColor(Red);
    cell.setBackgroundColor(Gray);
    const QImage image = test::render(cell);
    for (int i = 0; i < 25; ++i) {
        EXPECT_TRUE(test::is(image, i, 0, Black)) << "top " << i;
        EXPECT_TRUE(test::is(image, i, 24, Black)) << "bottom " << i;
        EXPECT_TRUE(test::is(image, 0, i, Black)) << "left " << i;
        EXPECT_TRUE(test::is(image, 24, i, Black)) << "right " << i;
    }
    // One pixel only: the ring inside it is the cell's own background.
    for (int i = 1; i < 24; ++i) {
        // The top side of this ring is not probed, since the text may start as high as row 1, as
        // the centring test allows.
        EXPECT_TRUE(test::is(image, 1, i, Gray)) << "left " << i;
        EXPECT_TRUE(test::is(image, 23, i, Gray)) << "right " << i;
        EXPECT_TRUE(test::is(image, i, 23, Gray)) << "bottom " << i;
    }
    // The rectangle spans 1 to 23 both ways, which is everything inside the border.
    EXPECT_EQ(test::countColor(image, Black, QRect(1, 1, 23, 23)), 0);
}

// Cells of size 25 at a pitch of 24 overlap by one pixel, so neighbours share a single line.
TEST(NumberCellPaint, NeighboursAtThePitchShareOneBorderLine)
{
    QWidget board;
    board.resize(100, 100);
    for (int n = 1; n <= 4; ++n) {
        auto* cell = new NumberCell(n, &board);
        // Without the number no glyph can cover the pixels probed beside the lines.
        cell->setText(QString());
        cell->setBackgroundColor(White);
        // Cells 1 to 4 land at (0,0), (24,0), (0,24) and (24,24), so the first ends and the second
        // starts on column 24.
        cell->setGeometry(24 * ((n - 1) % 2), 24 * ((n - 1) / 2), 25, 25);
    }
    const QImage image = test::render(board);
    for (int y = 1; y < 48; ++y) {
        // On row 24 the horizontal shared line crosses, so columns 23 and 25 are black there. The
        // loop stops at 47 because row 48 is the outer border.
        if (y == 24)
            continue;
        EXPECT_TRUE(test::is(image, 23, y, White)) << y;
        EXPECT_TRUE(test::is(image, 24, y, Black)) << y;
        EXPECT_TRUE(test::is(image, 25, y, White)) << y;
    }
    for (int x = 1; x < 48; ++x) {
        if (x == 24)
            continue;
        EXPECT_TRUE(test::is(image, x, 23, White)) << x;
        EXPECT_TRUE(test::is(image, x, 24, Black)) << x;
        EXPECT_TRUE(test::is(image, x, 25, White)) << x;
    }
}

TEST(NumberCellPaint, CentresItsTextHorizontallyNearTheTop)
{
    for (const char* text : {"1", "8", "80", "A", "B"}) {
        NumberCell cell(80);
        cell.setGeometry(0, 0, 25, 25);
        cell.setFont(test::crispFont(16, true));
        cell.setTextColor(Red);
        cell.setText(QString::fromLatin1(text));
        EXPECT_EQ(cell.text(), QString::fromLatin1(text));
        const QRect ink = test::boundsOf(test::render(cell), Red);
        ASSERT_FALSE(ink.isNull()) << text;
        // The doubled centre of a 25-pixel cell is 0 + 24 = 24, so a tolerance of 3 lets the ink
        // sit one and a half pixels off. Ink from column 7 to 16 gives 23 and passes.
        EXPECT_NEAR(test::doubleCentreX(ink), 24, 3) << text;
        EXPECT_GE(ink.top(), 1) << text;
        EXPECT_LE(ink.top(), 6) << text;
        EXPECT_LT(test::doubleCentreY(ink), 24) << text << ": text sits low";
    }
}

TEST(NumberCellPaint, ShowsItsNumberAtStartAndTakesNewColours)
{
    NumberCell cell(27);
    EXPECT_EQ(cell.number(), 27);
    EXPECT_EQ(cell.text(), QStringLiteral("27"));
    cell.setGeometry(0, 0, 25, 25);
    cell.setFont(test::crispFont(16, true));
    cell.setTextColor(Black);
    cell.setBackgroundColor(QColor(255, 255, 0));
    EXPECT_EQ(cell.backgroundColor(), QColor(255, 255, 0));
    const QImage image = test::render(cell);
    // The inside holds 23 * 23 = 529 pixels, so this bound leaves ample room for the two digits.
    EXPECT_GT(test::countColor(image, QColor(255, 255, 0)), 300);
    // Text and border are both black in this test, so only the inside is counted; otherwise the
    // border alone would pass.
    EXPECT_GT(test::countColor(image, Black, QRect(1, 1, 23, 23)), 10);
}

// The press and release points are relative to the cell's top left corner; clicks tells whether
// the pair must emit the signal.
struct ClickCase {
    const char* name;
    Qt::MouseButton button;
    QPoint press;
    QPoint release;
    bool clicks;
};

class NumberCellClickTest : public ::testing::TestWithParam<ClickCase> {};

// Clicks are sent through the window, so Qt itself finds the cell under the pointer.
TEST_P(NumberCellClickTest, ReportsALeftClickInsideAsItsNumber)
{
    const ClickCase& c = GetParam();
    QWidget window;
    window.resize(100, 100);
    auto* cell = new NumberCell(27, &window);
    cell->setGeometry(24, 24, 25, 25);
    auto* other = new NumberCell(28, &window);
    // The neighbour starts on the cell's last column, 48, as on a board at the 24-pixel pitch.
    other->setGeometry(48, 24, 25, 25);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy spy(cell, &NumberCell::clicked);
    QSignalSpy otherSpy(other, &NumberCell::clicked);

    QWindow* handle = window.windowHandle();
    // The window handle takes window coordinates, so the cell's own origin is added to each point.
    QTest::mousePress(handle, c.button, Qt::NoModifier, QPoint(24, 24) + c.press);
    QTest::mouseRelease(handle, c.button, Qt::NoModifier, QPoint(24, 24) + c.release);

    // This has to be an ASSERT, since reading the first signal below needs a recorded one.
    ASSERT_EQ(spy.count(), c.clicks ? 1 : 0);
    if (c.clicks)
        EXPECT_EQ(spy.at(0).at(0).toInt(), 27);
    // In ReleasedOutside the release falls at (64, 36), which lies on the neighbour. A press on
    // one cell and a release on another must click neither.
    EXPECT_EQ(otherSpy.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, NumberCellClickTest,
    ::testing::Values(ClickCase{"LeftInside", Qt::LeftButton, {12, 12}, {12, 12}, true},
                      ClickCase{"LeftOnTheBorder", Qt::LeftButton, {0, 0}, {0, 0}, true},
                      ClickCase{"LeftMovedWithin", Qt::LeftButton, {3, 3}, {20, 20}, true},
                      ClickCase{"RightButton", Qt::RightButton, {12, 12}, {12, 12}, false},
                      ClickCase{"MiddleButton", Qt::MiddleButton, {12, 12}, {12, 12}, false},
                      ClickCase{"ReleasedOutside", Qt::LeftButton, {12, 12}, {40, 12}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Two quick clicks on one place are a double click, which picks once; a later click is a click.
TEST(NumberCellDoubleClick, IsOneClick)
{
    QWidget window;
    window.resize(100, 100);
    auto* cell = new NumberCell(27, &window);
    cell->setGeometry(24, 24, 25, 25);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy spy(cell, &NumberCell::clicked);
    QWindow* handle = window.windowHandle();
    const QPoint at(36, 36);
    QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier, at);
    // A cell that reported both halves of the double click would give 2 here. The spy is never
    // cleared, so the later single click brings the total to 2.
    EXPECT_EQ(spy.count(), 1);
    // QTest spaces single clicks by more than the double-click interval.
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(spy.count(), 2);
}

struct FocusLookCase {
    QColor text;
    QColor background;
};

class NumberCellFocusLookTest : public ::testing::TestWithParam<FocusLookCase> {};

// A keyboard player sees which cell has the focus; every other pixel stays as it was, and
// without the focus the cell is drawn exactly as before.
TEST_P(NumberCellFocusLookTest, ADottedFrameInsideTheBorderOnlyWhileItHasTheFocus)
{
    const FocusLookCase& c = GetParam();
    QWidget window;
    window.resize(60, 60);
    auto* cell = new NumberCell(80, &window);
    cell->setGeometry(10, 10, 25, 25);
    cell->setFont(test::crispFont(16, true));
    cell->setTextColor(c.text);
    cell->setBackgroundColor(c.background);
    window.show();
    window.activateWindow();
    // A widget has the keyboard focus only while its window is active, so hasFocus() below would
    // fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QImage plain = cell->grab().toImage();
    // The focus policy limits only Tab, clicks and the wheel; a direct call still gives the focus
    // to a cell with Qt::NoFocus.
    cell->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(cell->hasFocus());
    const QImage focused = cell->grab().toImage();
    ASSERT_EQ(plain.size(), focused.size());
    // The frame runs from 2 to 22 on each side, one pixel clear of the border, and is 4 * 20 = 80
    // pixels long.
    const QRect frame(2, 2, 21, 21);
    int dots = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const bool onFrame =
                (x == frame.left() || x == frame.right() || y == frame.top() || y == frame.bottom())
                && frame.contains(x, y);
            // A dot that falls on a text pixel has the same colour and shows no change, so it goes
            // uncounted.
            if (plain.pixelColor(x, y) == focused.pixelColor(x, y))
                continue;
            EXPECT_TRUE(onFrame) << "changed off the frame at " << x << "," << y;
            EXPECT_EQ(focused.pixelColor(x, y), c.text) << x << "," << y;
            ++dots;
        }
    }
    // Every other pixel of the frame's 80, less any the text already covers.
    EXPECT_GE(dots, 30);
    // A solid frame would change far more than 40 pixels, so this bound is what demands the gaps.
    EXPECT_LE(dots, 40);
    cell->clearFocus();
    EXPECT_EQ(cell->grab().toImage(), plain);
}

// Dark text on light grounds and light text on dark ones show that the dots follow the text colour
// and are not one fixed colour.
INSTANTIATE_TEST_SUITE_P(Looks, NumberCellFocusLookTest,
                         ::testing::Values(FocusLookCase{Black, White}, FocusLookCase{Red, White},
                                           FocusLookCase{Gray, Black},
                                           FocusLookCase{QColor(255, 255, 0), Black}));

TEST(NumberCellFocus, IsNoTabStopAndLeavesTheFocusWhereItWas)
{
    QWidget window;
    window.resize(120, 60);
    auto* edit = new QLineEdit(&window);
    edit->setGeometry(0, 0, 60, 24);
    auto* cell = new NumberCell(5, &window);
    cell->setGeometry(70, 0, 25, 25);
    // Creation order sets the tab order: edit, cell, edit2. Tab from edit therefore reaches edit2
    // only if the cell is skipped.
    auto* edit2 = new QLineEdit(&window);
    edit2->setGeometry(0, 30, 60, 24);
    EXPECT_EQ(cell->focusPolicy(), Qt::NoFocus);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QSignalSpy spy(cell, &NumberCell::clicked);
    // The cell starts at (70, 0), so this hits its point (12, 12). The click must count and still
    // leave the focus in edit.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(82, 12));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), edit2);
}

}  // namespace
}  // namespace zelvora
