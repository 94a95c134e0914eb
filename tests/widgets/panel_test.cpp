// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "pixel_probe.h"
#include "ui/widgets/opaque_label.h"
#include "ui/widgets/panel.h"

namespace zelvora {
namespace {

using test::DarkColor;
using test::LightColor;
using test::MidlightColor;
using test::ShadowColor;
using Cut = Panel::BevelCut;

const QColor Olive(128, 128, 0);
const QColor Maroon(128, 0, 0);
const QColor White(255, 255, 255);

struct FrameCase {
    const char* name;
    bool border;
    Cut outer;
    Cut inner;
    int width;
    // Colours from the left (and top) edge inwards, and from the right (and bottom) edge
    // inwards, before the background starts.
    std::vector<QColor> fromTopLeft;
    std::vector<QColor> fromBottomRight;
};

class PanelFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(PanelFrameTest, DrawsBorderThenOuterThenInnerBevelInwards)
{
    const FrameCase& c = GetParam();
    Panel panel;
    panel.setPalette(test::probePalette());
    panel.setGeometry(0, 0, 60, 40);
    panel.setBackgroundColor(Olive);
    panel.setBorderSingle(c.border);
    panel.setBevelOuter(c.outer);
    panel.setBevelInner(c.inner);
    panel.setBevelWidth(c.width);
    const QImage image = test::render(panel);
    const int w = image.width();
    const int h = image.height();
    const auto n = static_cast<int>(c.fromTopLeft.size());
    ASSERT_EQ(c.fromBottomRight.size(), c.fromTopLeft.size());
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(test::is(image, i, h / 2, c.fromTopLeft[i])) << "left, pixel " << i;
        EXPECT_TRUE(test::is(image, w / 2, i, c.fromTopLeft[i])) << "top, pixel " << i;
        EXPECT_TRUE(test::is(image, w - 1 - i, h / 2, c.fromBottomRight[i]))
            << "right, pixel " << i;
        EXPECT_TRUE(test::is(image, w / 2, h - 1 - i, c.fromBottomRight[i]))
            << "bottom, pixel " << i;
    }
    // Everything inside the lines is background.
    const QRect inside = image.rect().adjusted(n, n, -n, -n);
    EXPECT_EQ(test::countColor(image, Olive, inside), inside.width() * inside.height());
}

const QColor L = LightColor, D = DarkColor, S = ShadowColor, M = MidlightColor;

INSTANTIATE_TEST_SUITE_P(
    Frames, PanelFrameTest,
    ::testing::Values(
        FrameCase{"Plain", false, Cut::None, Cut::None, 1, {}, {}},
        FrameCase{"DefaultRaised", false, Cut::Raised, Cut::None, 1, {L}, {D}},
        FrameCase{"Lowered", false, Cut::Lowered, Cut::None, 1, {D}, {L}},
        FrameCase{"SunkenBorderOnly", true, Cut::None, Cut::None, 1, {D, S}, {L, M}},
        // The bottom panel: border, raised outer, raised inner, one pixel each.
        FrameCase{"BottomPanel", true, Cut::Raised, Cut::Raised, 1, {D, S, L, L}, {L, M, D, D}},
        // The board: border, no outer bevel, a raised inner bevel four pixels wide.
        FrameCase{"Board", true, Cut::None, Cut::Raised, 4, {D, S, L, L, L, L}, {L, M, D, D, D, D}},
        FrameCase{"RaisedOverLowered", false, Cut::Raised, Cut::Lowered, 2, {L, D, D}, {D, L, L}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PanelGeometry, ClientAreaLiesInsideTheBorderOnly)
{
    Panel panel;
    panel.setGeometry(0, 0, 289, 257);
    EXPECT_EQ(panel.clientOrigin(), QPoint(0, 0));
    EXPECT_EQ(panel.clientRect(), QRect(0, 0, 289, 257));
    panel.setBorderSingle(true);
    panel.setBevelInner(Cut::Raised);
    panel.setBevelWidth(4);
    EXPECT_EQ(panel.clientOrigin(), QPoint(2, 2));
    EXPECT_EQ(panel.clientRect(), QRect(2, 2, 285, 253));
}

class PanelCaptionTest : public ::testing::Test {
protected:
    PanelCaptionTest()
    {
        panel.setPalette(test::probePalette());
        panel.setGeometry(0, 0, 289, 257);
        panel.setBackgroundColor(Olive);
        panel.setBorderSingle(true);
        panel.setBevelOuter(Cut::None);
        panel.setBevelInner(Cut::Raised);
        panel.setBevelWidth(4);
        panel.setFont(test::crispFont(16));
        panel.setCaptionColor(Maroon);
        panel.setCaption(QStringLiteral("Select KENO Numbers"));
    }

    Panel panel;
};

TEST_F(PanelCaptionTest, IsCentredInTheClientArea)
{
    const QImage image = test::render(panel);
    const QRect ink = test::boundsOf(image, Maroon);
    ASSERT_FALSE(ink.isNull());
    const QRect client = panel.clientRect();
    EXPECT_NEAR(test::doubleCentreX(ink), test::doubleCentreX(client), 4);
    EXPECT_NEAR(test::doubleCentreY(ink), test::doubleCentreY(client), 6);
    EXPECT_GT(ink.width(), 100);
    EXPECT_LT(ink.height(), 20);
}

TEST_F(PanelCaptionTest, TakesNewTextsAndColours)
{
    panel.setCaption(QStringLiteral("K E N O"));
    panel.setCaptionColor(QColor(255, 0, 0));
    panel.setBackgroundColor(QColor(128, 128, 128));
    EXPECT_EQ(panel.caption(), QStringLiteral("K E N O"));
    const QImage image = test::render(panel);
    EXPECT_EQ(test::countColor(image, Maroon), 0);
    EXPECT_EQ(test::countColor(image, Olive), 0);
    EXPECT_GT(test::countColor(image, QColor(255, 0, 0)), 30);
}

// Children placed at clientOrigin() + (left, top) paint over the caption, never beneath it.
TEST_F(PanelCaptionTest, LiesBeneathTheChildren)
{
    const QRect before = test::boundsOf(test::render(panel), Maroon);
    ASSERT_FALSE(before.isNull());
    auto* child = new OpaqueLabel(&panel);
    child->setBackgroundColor(White);
    const QPoint at = QPoint(before.left(), before.top() - 3);
    const QRect cover(at, QSize(before.width() / 2, before.height() + 6));
    child->setGeometry(cover);

    const QImage image = test::render(panel);
    EXPECT_EQ(test::countColor(image, Maroon, cover), 0) << "caption shows through a child";
    EXPECT_EQ(test::countColor(image, White, cover), cover.width() * cover.height());
    EXPECT_GT(test::countColor(image, Maroon), 20) << "the uncovered part is gone";

    // A child placed by the client origin lands just inside the border.
    child->setGeometry(QRect(panel.clientOrigin() + QPoint(22, 6), QSize(25, 25)));
    const QImage moved = test::render(panel);
    EXPECT_TRUE(test::is(moved, 24, 8, White));
    EXPECT_FALSE(test::is(moved, 23, 8, White));
}

}  // namespace
}  // namespace zelvora

namespace zelvora {
namespace {

// Children that the style draws shade themselves from their window colour: on a panel that is
// the panel's background, whatever the panel's own parent shows, and it follows each change.
TEST(PanelChildren, TakeThePanelsBackgroundAsTheirWindowColour)
{
    QWidget window;
    QPalette green = window.palette();
    green.setColor(QPalette::Window, QColor(0, 128, 0));
    window.setPalette(green);
    auto* panel = new Panel(&window);
    auto* child = new QWidget(panel);
    panel->setBackgroundColor(QColor(192, 192, 192));
    EXPECT_EQ(child->palette().color(QPalette::Window), QColor(192, 192, 192));
    panel->setBackgroundColor(White);
    EXPECT_EQ(child->palette().color(QPalette::Window), White);
    // Only the window colour is the panel's own; the rest still comes from above.
    EXPECT_EQ(child->palette().color(QPalette::Dark), window.palette().color(QPalette::Dark));
}

}  // namespace
}  // namespace zelvora
