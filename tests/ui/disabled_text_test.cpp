// SPDX-License-Identifier: MIT
// Disabled controls on the window's coloured grounds still read: the bet box on aqua through a
// draw, and the Play Game 3 box on silver once the first number is picked. Measured on what the
// real window paints, with the WCAG contrast formula.

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QStyleOptionButton>
#include <QTest>

#include <algorithm>
#include <map>

#include "tests/ui/form_fixture.h"
#include "ui/widgets/text_contrast.h"

namespace zelvora {
namespace {

const QColor Aqua(0, 255, 255), Silver(192, 192, 192);

// Every text pixel in the pen colour, so the ink can be read off exactly.
void crisp(QWidget* widget)
{
    QFont font = widget->font();
    font.setStyleStrategy(QFont::NoAntialias);
    widget->setFont(font);
}

// The colour covering the most pixels of area that is not the ground.
QColor mainInk(const QImage& image, const QRect& area, const QColor& ground)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != ground)
                ++counts[image.pixel(x, y)];
    if (counts.empty())
        return {};
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
    return QColor::fromRgb(most->first);
}

class DisabledTextTest : public FormTest {};

TEST_F(DisabledTextTest, TheBetReadsOnAquaThroughADraw)
{
    BetBox* bet = betBox();
    crisp(bet->lineEdit());
    bet->setValue(25);
    QTest::mouseClick(cell(9), Qt::LeftButton);
    QColor ink;
    bool wasDisabled = false;
    services.atPump(3, [&] {
        wasDisabled = !bet->isEnabled();
        const QImage image =
            bet->lineEdit()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ink = mainInk(image, image.rect(), Aqua);
    });
    QTest::mouseClick(button(QStringLiteral("btnPlay")), Qt::LeftButton);
    ASSERT_TRUE(wasDisabled);
    ASSERT_TRUE(ink.isValid()) << "no text in the bet box";
    EXPECT_GE(contrastRatio(ink, Aqua), ReadableContrast) << ink.name().toStdString();
    EXPECT_EQ(bet->text(), QStringLiteral("25"));
}

TEST_F(DisabledTextTest, PlayGame3ReadsOnSilverOnceDisabled)
{
    QCheckBox* game3 = checkBox(QStringLiteral("chkGame3"));
    crisp(game3);
    QTest::mouseClick(cell(9), Qt::LeftButton);
    ASSERT_FALSE(game3->isEnabled());
    QStyleOptionButton option;
    option.initFrom(game3);
    option.text = game3->text();
    const QRect caption = game3->style()
                              ->subElementRect(QStyle::SE_CheckBoxContents, &option, game3)
                              .intersected(game3->rect());
    const QImage image = game3->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor ink = mainInk(image, caption, Silver);
    ASSERT_TRUE(ink.isValid()) << "no caption drawn";
    EXPECT_GE(contrastRatio(ink, Silver), ReadableContrast) << ink.name().toStdString();
    // Still greyed: not the enabled caption's black.
    EXPECT_NE(ink, QColor(Qt::black));
}

}  // namespace
}  // namespace zelvora
