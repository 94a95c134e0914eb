// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "pixel_probe.h"
#include "ui/widgets/opaque_label.h"

namespace zelvora {
namespace {

using test::DarkColor;
using test::LightColor;

// Checks a text label by rendering it and counting exact colours: its fill, its alignment and
// wrapping, its embossed look when disabled and its repaints. Most tests share a fixture that puts
// one label with red text on silver inside a host widget. The probe palette gives the light and
// dark shades colours of their own, so each copy of embossed text can be told from the normal text
// and the ground. The repaint test alone shows the host and runs the event loop, as it has to see
// real paint events.
const QColor Silver(192, 192, 192);
const QColor Red(255, 0, 0);
const QColor Yellow(255, 255, 0);
const QColor Green(0, 128, 0);

class OpaqueLabelTest : public ::testing::Test {
protected:
    OpaqueLabelTest()
    {
        host.resize(200, 120);
        label.setPalette(test::probePalette());
        label.setFont(test::crispFont(16, true));
        label.setGeometry(0, 0, 120, 40);
        label.setTextColor(Red);
        label.setBackgroundColor(Silver);
    }

    // The label lives on a host, which a test can disable or show.
    QWidget host;
    // The host is the parent and deletes the label, so the fixture holds only a reference. The
    // host must stay declared first, because members are built in that order and this initialiser
    // uses it.
    OpaqueLabel& label = *new OpaqueLabel(&host);
};

// An opaque label must cover whatever lies beneath it, text or no text.
TEST_F(OpaqueLabelTest, FillsItsWholeRectWithTheBackground)
{
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    // Green shows wherever the label leaves its ground unpainted, since none of the label's own
    // colours match it.
    pal.setColor(QPalette::Window, Green);
    parent.setPalette(pal);
    parent.resize(200, 100);
    auto* onParent = new OpaqueLabel(&parent);
    onParent->setGeometry(10, 10, 50, 20);
    onParent->setBackgroundColor(Silver);

    const QImage image = test::render(parent);
    EXPECT_EQ(test::countColor(image, Silver, QRect(10, 10, 50, 20)), 50 * 20);
    // The first count finds all 1000 pixels inside the rect; the same total over the whole image
    // proves that none lie outside.
    EXPECT_EQ(test::countColor(image, Silver), 50 * 20) << "painted outside its rect";

    onParent->setText(QStringLiteral("Chosen Numbers:"));
    onParent->setBackgroundColor(Yellow);
    const QImage withText = test::render(parent);
    EXPECT_EQ(test::countColor(withText, Silver), 0);
    // Glyphs take some of the 1000 pixels, so only more than half must stay yellow. The two probes
    // below are the bottom left and top right corners of the rect.
    EXPECT_GT(test::countColor(withText, Yellow, QRect(10, 10, 50, 20)), 50 * 20 / 2);
    EXPECT_TRUE(test::is(withText, 10, 29, Yellow));
    EXPECT_TRUE(test::is(withText, 59, 10, Yellow));
}

TEST_F(OpaqueLabelTest, EnabledTextIsDrawnInTheTextColourOnly)
{
    label.setText(QStringLiteral("WON $"));
    const QImage image = test::render(label);
    EXPECT_GT(test::countColor(image, Red), 20);
    // The light and dark shades belong to the disabled look, so not one pixel of either may appear
    // here.
    EXPECT_EQ(test::countColor(image, LightColor), 0);
    EXPECT_EQ(test::countColor(image, DarkColor), 0);
}

// Disabled: a highlight copy one pixel right and down, the shadow copy on top in place, and
// nothing in the text colour. Checked both for the label itself and through a disabled parent.
class DisabledLabelTest : public OpaqueLabelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DisabledLabelTest, DrawsTheTextEmbossed)
{
    const bool viaParent = GetParam();
    label.setText(QStringLiteral("Chosen Numbers: 12 7"));
    label.setWordWrap(true);
    // The narrow width makes the text wrap, so the emboss is checked over several lines.
    label.setGeometry(0, 0, 97, 105);
    (viaParent ? host : static_cast<QWidget&>(label)).setEnabled(false);
    // Qt disables children along with their parent, so this holds on both paths.
    ASSERT_FALSE(label.isEnabled());

    const QImage image = test::render(label);
    EXPECT_EQ(test::countColor(image, Red), 0) << "text colour shows while disabled";
    const int dark = test::countColor(image, DarkColor);
    const int light = test::countColor(image, LightColor);
    EXPECT_GT(dark, 40);
    // The bound is lower than for the dark copy, which is drawn on top and hides part of the
    // highlight.
    EXPECT_GT(light, 10);

    // A light pixel in the first row or column has no neighbour up and to the left, so it counts
    // as lonely.
    int lonelyLight = 0;
    // Counts dark pixels that lack a highlight down and to the right. The last row and column are
    // left out, since their highlight would fall outside the image.
    int darkWithoutShadowBeneath = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Every highlight pixel is the copy of a text pixel up and to the left of it.
            if (test::is(image, x, y, LightColor)
                && !(x > 0 && y > 0 && test::is(image, x - 1, y - 1, DarkColor)))
                ++lonelyLight;
            // Below and right of every text pixel lies its highlight copy, unless another
            // text pixel covers it.
            if (test::is(image, x, y, DarkColor) && x + 1 < image.width() && y + 1 < image.height()
                && !test::is(image, x + 1, y + 1, LightColor)
                && !test::is(image, x + 1, y + 1, DarkColor))
                ++darkWithoutShadowBeneath;
        }
    }
    EXPECT_EQ(lonelyLight, 0);
    EXPECT_EQ(darkWithoutShadowBeneath, 0);
    // The background stays, around the text.
    EXPECT_TRUE(test::is(image, image.width() - 1, image.height() - 1, Silver));

    // Enabled again, it is drawn normally.
    label.setEnabled(true);
    // Both widgets are enabled whichever one was disabled, so the same steps serve both
    // parameters.
    host.setEnabled(true);
    const QImage enabled = test::render(label);
    EXPECT_GT(test::countColor(enabled, Red), 40);
    EXPECT_EQ(test::countColor(enabled, LightColor), 0);
}

INSTANTIATE_TEST_SUITE_P(Itself, DisabledLabelTest, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(ThroughItsParent, DisabledLabelTest, ::testing::Values(true));

struct AlignmentCase {
    const char* name;
    Qt::Alignment alignment;
    int horizontal;  // -1 left, 0 centre, +1 right
    bool vcentre;
};

class LabelAlignmentTest : public OpaqueLabelTest,
                           public ::testing::WithParamInterface<AlignmentCase> {};

TEST_P(LabelAlignmentTest, PlacesTheTextAsAligned)
{
    const AlignmentCase& c = GetParam();
    label.setGeometry(0, 0, 160, 40);
    label.setText(QStringLiteral("STAKE"));
    label.setAlignment(c.alignment);
    EXPECT_EQ(label.alignment(), c.alignment);
    const QImage image = test::render(label);
    const QRect ink = test::boundsOf(image, Red);
    ASSERT_FALSE(ink.isNull());
    // At the sides up to three empty columns are allowed: on a width of 160 the ink must start by
    // column 3 or reach column 156. The centred case compares doubled centres with 0 + 159, so its
    // tolerance of 4 means two pixels.
    switch (c.horizontal) {
    case -1: EXPECT_LE(ink.left(), 3); break;
    case 1: EXPECT_GE(ink.right(), image.width() - 4); break;
    default: EXPECT_NEAR(test::doubleCentreX(ink), image.width() - 1, 4); break;
    }
    if (c.vcentre)
        EXPECT_NEAR(test::doubleCentreY(ink), image.height() - 1, 6);
    else
        EXPECT_LE(ink.top(), 6);
}

// Cases that name no vertical flag, such as Qt::AlignRight alone, expect the text at the top.
INSTANTIATE_TEST_SUITE_P(
    Alignments, LabelAlignmentTest,
    ::testing::Values(AlignmentCase{"LeftTop", Qt::AlignLeft | Qt::AlignTop, -1, false},
                      AlignmentCase{"Centre", Qt::AlignHCenter, 0, false},
                      AlignmentCase{"Right", Qt::AlignRight, 1, false},
                      AlignmentCase{"CentreBoth", Qt::AlignHCenter | Qt::AlignVCenter, 0, true},
                      AlignmentCase{"RightVCentre", Qt::AlignRight | Qt::AlignVCenter, 1, true},
                      AlignmentCase{"LeftVCentre", Qt::AlignLeft | Qt::AlignVCenter, -1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpaqueLabelDefaults, AreLeftTopUnwrappedAndTakeNoFocus)
{
    OpaqueLabel label;
    EXPECT_EQ(label.alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_FALSE(label.wordWrap());
    EXPECT_EQ(label.focusPolicy(), Qt::NoFocus);
}

TEST_F(OpaqueLabelTest, WrapsWordsOntoMoreLinesOnlyWhenAsked)
{
    label.setGeometry(0, 0, 89, 101);
    label.setFont(test::crispFont(11));
    label.setText(QStringLiteral("Chosen Numbers: 1 2 3 4 5 6 7 8 9 10 11"));
    // Measured before wrapping is switched on, so both boxes come from the same text, font and
    // width.
    const QRect oneLine = test::boundsOf(test::render(label), Red);
    label.setWordWrap(true);
    const QRect wrapped = test::boundsOf(test::render(label), Red);
    ASSERT_FALSE(oneLine.isNull());
    ASSERT_FALSE(wrapped.isNull());
    EXPECT_LT(oneLine.height(), 16);
    // Ink taller than twice the 11-pixel font size cannot come from a single line.
    EXPECT_GT(wrapped.height(), 2 * 11);
    EXPECT_LE(wrapped.right(), 88);
}

TEST_F(OpaqueLabelTest, KeepsItsSizeWhateverTheText)
{
    label.setText(QStringLiteral("a text far longer than the label is wide, and then some"));
    label.setWordWrap(true);
    label.adjustSize();
    // Lets any resize or layout request that the changes posted take effect before the size is
    // read.
    QApplication::processEvents();
    EXPECT_EQ(label.size(), QSize(120, 40));
}

// Texts and colours change at run time; each change must reach the screen without help.
TEST_F(OpaqueLabelTest, RepaintsOnEveryChange)
{
    // Each change sets a value that differs from the fixture's, so a setter that ignores equal
    // values would still have to repaint.
    const std::vector<std::pair<const char*, std::function<void(OpaqueLabel&)>>> changes = {
        {"text", [](OpaqueLabel& l) { l.setText(QStringLiteral("new")); }},
        {"alignment", [](OpaqueLabel& l) { l.setAlignment(Qt::AlignRight); }},
        {"word wrap", [](OpaqueLabel& l) { l.setWordWrap(true); }},
        {"text colour", [](OpaqueLabel& l) { l.setTextColor(Qt::blue); }},
        {"background", [](OpaqueLabel& l) { l.setBackgroundColor(Qt::white); }},
    };
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint ? 1 : 0;
            // Returning false passes the event on, so the label still paints while being counted.
            return false;
        }
    } counter;
    label.installEventFilter(&counter);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    for (const auto& [what, change] : changes) {
        // Paints still pending from showing the host or from the previous change are delivered
        // first; otherwise they would count for this one.
        QApplication::processEvents();
        counter.paints = 0;
        change(label);
        // Qt delivers a requested update through the event loop, so nothing would be counted
        // without this call.
        QApplication::processEvents();
        EXPECT_GT(counter.paints, 0) << "no repaint after changing the " << what;
    }
}

}  // namespace
}  // namespace zelvora
