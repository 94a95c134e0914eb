// SPDX-License-Identifier: MIT
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "pixel_probe.h"
#include "ui/widgets/bevel.h"
#include "ui/widgets/number_cell.h"

namespace zelvora {
namespace {

using test::DarkColor;
using test::LightColor;

// Renders a bevel lying on a green parent and compares its pixels with expected colours, then
// clicks through it. The fixture builds the parent with the bevel as its child; the two
// parameterised suites set a shape and a style, take the cropped image and check each edge in
// turn. Any pixel the bevel leaves unpainted shows up as green, so the same image proves both the
// lines and the empty inside.
const QColor Green(0, 128, 0);

// What lies under the bevel: a green parent, as on the window.
class BevelTest : public ::testing::Test {
protected:
    BevelTest()
    {
        parent.resize(160, 140);
        parent.setAutoFillBackground(true);
        QPalette pal = test::probePalette();
        pal.setColor(QPalette::Window, Green);
        parent.setPalette(pal);
        bevel = new Bevel(&parent);
        bevel->setGeometry(16, 16, 105, 113);
    }

    // Renders the parent rather than the bevel, so the green beneath is in the picture, then crops
    // to the bevel; (0, 0) in the result is its top-left pixel.
    QImage paintedBevel() { return test::render(parent).copy(bevel->geometry()); }

    QWidget parent;
    // Owned by parent through Qt's parent-child link, so the fixture never deletes it.
    Bevel* bevel;
};

struct BoxCase {
    const char* name;
    Bevel::Style style;
    QColor topLeft;
    QColor bottomRight;
};

// BevelTest already derives from ::testing::Test, so only the parameter interface is mixed in;
// TestWithParam would bring a second Test base.
class BevelBoxTest : public BevelTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BevelBoxTest, DrawsAOnePixelRectangleAndLeavesTheInsideAlone)
{
    const BoxCase& c = GetParam();
    bevel->setShape(Bevel::Shape::Box);
    bevel->setStyle(c.style);
    const QImage image = paintedBevel();
    const int w = image.width();
    const int h = image.height();
    // The loops skip the top-right and bottom-left corners, where the two colours meet. At 105 by
    // 113, the top covers x 0 to 103 and the right side y 1 to 112.
    for (int x = 0; x < w - 1; ++x)
        EXPECT_TRUE(test::is(image, x, 0, c.topLeft)) << "top " << x;
    for (int y = 0; y < h - 1; ++y)
        EXPECT_TRUE(test::is(image, 0, y, c.topLeft)) << "left " << y;
    for (int y = 1; y < h; ++y)
        EXPECT_TRUE(test::is(image, w - 1, y, c.bottomRight)) << "right " << y;
    for (int x = 1; x < w; ++x)
        EXPECT_TRUE(test::is(image, x, h - 1, c.bottomRight)) << "bottom " << x;
    const QRect inside = image.rect().adjusted(1, 1, -1, -1);
    EXPECT_EQ(test::countColor(image, Green, inside), inside.width() * inside.height());
}

// The case name becomes the test name's suffix, so it must be unique within the suite and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BevelBoxTest,
    ::testing::Values(BoxCase{"Raised", Bevel::Style::Raised, LightColor, DarkColor},
                      BoxCase{"Lowered", Bevel::Style::Lowered, DarkColor, LightColor}),
    [](const auto& info) { return std::string(info.param.name); });

struct FrameCase {
    const char* name;
    Bevel::Style style;
    QColor front;  // the outline on the outer top-left edge
    QColor back;  // the outline one pixel down and right of it
};

class BevelFrameTest : public BevelTest, public ::testing::WithParamInterface<FrameCase> {};

// Two outlines offset by one pixel: a groove when lowered, a ridge when raised.
TEST_P(BevelFrameTest, DrawsTheEtchedDoubleLine)
{
    const FrameCase& c = GetParam();
    bevel->setGeometry(176, 72, 137, 33);
    // The bevel now reaches x = 312, past the fixture's 160 pixel wide parent. Without the resize
    // the crop would lie outside the rendered image.
    parent.resize(330, 120);
    bevel->setShape(Bevel::Shape::Frame);
    bevel->setStyle(c.style);
    EXPECT_EQ(bevel->shape(), Bevel::Shape::Frame);
    const QImage image = paintedBevel();
    const int w = image.width();
    const int h = image.height();
    for (int x = 0; x <= w - 2; ++x) {
        EXPECT_TRUE(test::is(image, x, 0, c.front)) << "outer top " << x;
        EXPECT_TRUE(test::is(image, x, h - 2, c.front)) << "inner bottom " << x;
    }
    // Stops at w - 3 because the front outline's right edge crosses this row at w - 2: with a
    // width of 137, x = 135 is front and 134 is the last back pixel checked.
    for (int x = 2; x <= w - 3; ++x)
        EXPECT_TRUE(test::is(image, x, 1, c.back)) << "inner top " << x;
    for (int x = 1; x <= w - 1; ++x)
        EXPECT_TRUE(test::is(image, x, h - 1, c.back)) << "outer bottom " << x;
    for (int y = 0; y <= h - 2; ++y) {
        EXPECT_TRUE(test::is(image, 0, y, c.front)) << "outer left " << y;
        EXPECT_TRUE(test::is(image, w - 2, y, c.front)) << "inner right " << y;
    }
    for (int y = 1; y <= h - 1; ++y)
        EXPECT_TRUE(test::is(image, w - 1, y, c.back)) << "outer right " << y;
    // The two corners the outlines miss, and the whole inside, show what lies beneath.
    EXPECT_TRUE(test::is(image, w - 1, 0, Green));
    EXPECT_TRUE(test::is(image, 0, h - 1, Green));
    const QRect inside = image.rect().adjusted(2, 2, -2, -2);
    EXPECT_EQ(test::countColor(image, Green, inside), inside.width() * inside.height());
}

INSTANTIATE_TEST_SUITE_P(
    Frames, BevelFrameTest,
    ::testing::Values(FrameCase{"Lowered", Bevel::Style::Lowered, DarkColor, LightColor},
                      FrameCase{"Raised", Bevel::Style::Raised, LightColor, DarkColor}),
    [](const auto& info) { return std::string(info.param.name); });

// A bevel created after (so above) a control must not swallow its clicks or its focus.
TEST_F(BevelTest, LetsClicksThroughAndTakesNoFocus)
{
    auto* cell = new NumberCell(40, &parent);
    cell->setGeometry(40, 40, 25, 25);
    // The cell is the younger sibling and would otherwise be on top, where the click would reach
    // it without meeting the bevel.
    bevel->raise();
    EXPECT_EQ(bevel->focusPolicy(), Qt::NoFocus);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QSignalSpy spy(cell, &NumberCell::clicked);
    // Sent to the window, which exists once shown, so that Qt itself picks the receiving widget; a
    // click aimed at the cell would bypass that choice. (52, 52) is the middle of the cell, which
    // spans 40 to 64, and lies under the bevel too.
    QTest::mouseClick(parent.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(52, 52));
    EXPECT_EQ(spy.count(), 1);
}

}  // namespace
}  // namespace zelvora
