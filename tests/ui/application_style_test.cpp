// SPDX-License-Identifier: MIT
// The application style's own overflow arrows: drawn in the palette's button text colour (the
// greyed one when disabled) on a clear ground, sharp at twice the density, pointing the way the
// bar runs and mirrored for right-to-left; every other icon is the platform style's.
#include <QAction>
#include <QImage>
#include <QMenuBar>
#include <QPalette>
#include <QPixmap>
#include <QStyleOption>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "tests/ui/form_fixture.h"
#include "ui/application_style.h"

namespace zelvora {
namespace {

// The icon's image at 16 x 16 and the given density, mode and layout direction.
QImage arrows(QStyle::StandardPixmap which, QIcon::Mode mode, Qt::LayoutDirection direction,
              qreal density = 1)
{
    ApplicationStyle style;
    QStyleOption option;
    option.palette.setColor(QPalette::Active, QPalette::ButtonText, QColor(10, 20, 30));
    option.palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(150, 150, 150));
    option.direction = direction;
    const QIcon icon = style.standardIcon(which, &option);
    return icon.pixmap(QSize(16, 16), density, mode)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

int pixelsOf(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    return count;
}

TEST(ApplicationStyle, OverflowArrowsAreDrawnInTheButtonTextColourOnAClearGround)
{
    const struct {
        QStyle::StandardPixmap which;
        QIcon::Mode mode;
        QRgb colour;
    } cases[] = {
        {QStyle::SP_ToolBarHorizontalExtensionButton, QIcon::Normal, qRgb(10, 20, 30)},
        {QStyle::SP_ToolBarHorizontalExtensionButton, QIcon::Disabled, qRgb(150, 150, 150)},
        {QStyle::SP_ToolBarVerticalExtensionButton, QIcon::Normal, qRgb(10, 20, 30)},
        {QStyle::SP_ToolBarVerticalExtensionButton, QIcon::Disabled, qRgb(150, 150, 150)},
    };
    for (const auto& c : cases) {
        for (const qreal density : {1.0, 2.0}) {
            const QImage image = arrows(c.which, c.mode, Qt::LeftToRight, density);
            const int side = static_cast<int>(16 * density);
            ASSERT_EQ(image.size(), QSize(side, side)) << c.which << " at " << density;
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
            EXPECT_EQ(qAlpha(image.pixel(side - 1, side - 1)), 0);
            // Two filled chevrons: a fair share of the square, and nothing in another colour.
            const int drawn = pixelsOf(image, c.colour);
            EXPECT_GT(drawn, side * side / 10)
                << c.which << " mode " << c.mode << " at " << density;
            EXPECT_EQ(drawn + pixelsOf(image, qRgba(0, 0, 0, 0)), side * side);
        }
    }
}

TEST(ApplicationStyle, ArrowsPointTheWayTheBarRuns)
{
    const QImage across =
        arrows(QStyle::SP_ToolBarHorizontalExtensionButton, QIcon::Normal, Qt::LeftToRight);
    const QImage down =
        arrows(QStyle::SP_ToolBarVerticalExtensionButton, QIcon::Normal, Qt::LeftToRight);
    const QImage back =
        arrows(QStyle::SP_ToolBarHorizontalExtensionButton, QIcon::Normal, Qt::RightToLeft);
    // Near the tip of the first chevron: filled on its axis, clear towards its open side.
    auto filled = [](const QImage& image, int x, int y) {
        return qAlpha(image.pixel(x, y)) == 255;
    };
    EXPECT_TRUE(filled(across, 7, 8));
    EXPECT_FALSE(filled(across, 7, 4));
    EXPECT_TRUE(filled(down, 8, 7));
    EXPECT_FALSE(filled(down, 4, 7));
    // Right to left the sideways pair points left; the downward pair stays as it is.
    EXPECT_EQ(back, across.mirrored(true, false));
    EXPECT_NE(back, across);
    EXPECT_EQ(arrows(QStyle::SP_ToolBarVerticalExtensionButton, QIcon::Normal, Qt::RightToLeft),
              down);
}

TEST(ApplicationStyle, EveryOtherIconIsThePlatformStyles)
{
    ApplicationStyle style;
    QProxyStyle platform;
    for (const auto which :
         {QStyle::SP_TitleBarCloseButton, QStyle::SP_ArrowRight, QStyle::SP_DialogOkButton}) {
        const QImage ours = style.standardIcon(which).pixmap(16, 16).toImage();
        const QImage theirs = platform.standardIcon(which).pixmap(16, 16).toImage();
        EXPECT_EQ(ours, theirs) << which;
    }
}

// ---- the menu bar's items, lit while the bar is worked from the keyboard ----

struct MenuBarCase {
    const char* name;
    std::function<void(QWindow*)> keys;
    int lit;  // the item lit afterwards, or -1 for none
};

void PrintTo(const MenuBarCase& c, std::ostream* out)
{
    *out << c.name;
}

class MenuBarLightTest : public FormTest, public ::testing::WithParamInterface<MenuBarCase> {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // The application's style, as the game runs with it, on the window's menu bar only.
        form->menuBar()->setStyle(&style);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        button("btnPlay")->setFocus();
    }
    QImage look()
    {
        return form->menuBar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage item(const QImage& bar, int index)
    {
        QMenuBar* menu = form->menuBar();
        return bar.copy(menu->actionGeometry(menu->actions().at(index)));
    }

    ApplicationStyle style;
};

TEST_P(MenuBarLightTest, LightsOnlyTheItemReachedFromTheKeyboard)
{
    const MenuBarCase& c = GetParam();
    const QImage unlit = look();
    c.keys(form->windowHandle());
    const QImage after = look();
    for (int i = 0; i < 2; ++i)
        if (i == c.lit)
            EXPECT_NE(item(after, i), item(unlit, i)) << "item " << i << " is not lit";
        else
            EXPECT_EQ(item(after, i), item(unlit, i)) << "item " << i << " is lit";
    if (c.lit < 0) {
        // Nothing lit: the bar is exactly as it was, to the pixel.
        EXPECT_EQ(after, unlit);
    } else {
        // Lit in the style's own colour for an item in use.
        const QColor highlight = form->menuBar()->palette().color(QPalette::Highlight);
        const QImage lit = item(after, c.lit);
        int inHighlight = 0;
        for (int y = 0; y < lit.height(); ++y)
            for (int x = 0; x < lit.width(); ++x)
                inHighlight += lit.pixelColor(x, y) == highlight ? 1 : 0;
        EXPECT_GT(inHighlight, lit.width() * lit.height() / 4);
    }
    // Whatever is lit is the item F1 and Return act on.
    QAction* active = form->menuBar()->activeAction();
    EXPECT_EQ(active ? form->menuBar()->actions().indexOf(active) : -1, c.lit);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuBarLightTest,
    ::testing::Values(MenuBarCase{"Alt", [](QWindow* w) { QTest::keyClick(w, Qt::Key_Alt); }, 0},
                      MenuBarCase{"AltThenRight",
                                  [](QWindow* w) {
                                      QTest::keyClick(w, Qt::Key_Alt);
                                      QTest::keyClick(w, Qt::Key_Right);
                                  },
                                  1},
                      MenuBarCase{"AltRightRightWrapsToTheFirst",
                                  [](QWindow* w) {
                                      QTest::keyClick(w, Qt::Key_Alt);
                                      QTest::keyClick(w, Qt::Key_Right);
                                      QTest::keyClick(w, Qt::Key_Right);
                                  },
                                  0},
                      MenuBarCase{"AltThenEscapeLeavesNothingLit",
                                  [](QWindow* w) {
                                      QTest::keyClick(w, Qt::Key_Alt);
                                      QTest::keyClick(w, Qt::Key_Escape);
                                  },
                                  -1}),
    [](const ::testing::TestParamInfo<MenuBarCase>& info) { return std::string(info.param.name); });

// The pointer resting on an item selects it but does not put the bar in use: it stays unlit,
// as the window looks with the pointer anywhere else.
TEST_F(MenuBarLightTest, AnItemUnderThePointerStaysUnlit)
{
    const QImage unlit = look();
    QMenuBar* bar = form->menuBar();
    QTest::mouseMove(form->windowHandle(), button("btnPlay")->mapTo(form.get(), QPoint(5, 5)));
    QTest::mouseMove(form->windowHandle(),
                     bar->mapTo(form.get(), bar->actionGeometry(bar->actions().at(1)).center()));
    ASSERT_NE(bar->activeAction(), nullptr);
    EXPECT_EQ(look(), unlit);
}

}  // namespace
}  // namespace zelvora
