// SPDX-License-Identifier: MIT
// The largest win the game can pay, played through the window as a player would: fifteen picks
// that the draw catches, the highest bet, Play. The seven-figure amounts must show whole.

#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "tests/ui/form_fixture.h"

namespace zelvora {
namespace {

// Any seed will do; this one is fixed so the draw, and so the picks, are the same every run.
constexpr std::uint32_t ChosenSeed = 20261221;

// The columns of a label's picture that hold its text colour, first and last (-1 if none).
std::pair<int, int> inkColumns(QWidget* label, const QColor& ink)
{
    const QImage image = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // Antialiased text: close to the ink, far from the background.
            if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green())
                    + std::abs(c.blue() - ink.blue())
                < 90) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

class TopPrizeTest : public FormTest {};

TEST_F(TopPrizeTest, FifteenCaughtAtTheHighestBetPaysFiveMillionAndShowsIt)
{
    services.seed = ChosenSeed;
    const DrawDeck::Drawn drawn = expectedDraw();
    for (std::size_t i = 0; i < 15; ++i)
        QTest::mouseClick(cell(drawn[i]), Qt::LeftButton);

    betBox()->lineEdit()->selectAll();
    QTest::keyClicks(betBox(), QStringLiteral("100"));
    QTest::mouseClick(button(QStringLiteral("btnPlay")), Qt::LeftButton);
    ASSERT_EQ(services.pumps(), 40) << "the click did not run the whole draw";

    // One card in play: charged 100, paid 50000 times the bet.
    EXPECT_EQ(labelText(QStringLiteral("LAHits")), QStringLiteral("Game 1 Hit:  15 Out of 15"));
    EXPECT_EQ(labelText(QStringLiteral("Lhit")), QStringLiteral("Deduct $100 for EACH game"));
    EXPECT_EQ(labelText(QStringLiteral("Lwon")), QStringLiteral("5000000"));
    EXPECT_EQ(labelText(QStringLiteral("LWinLoss")), QStringLiteral("  STAKE $5000900"));
    EXPECT_TRUE(label(QStringLiteral("Lwon"))->isVisible());
    EXPECT_TRUE(label(QStringLiteral("Lwon2"))->isVisible());
    EXPECT_EQ(services.count("winSound"), 1);

    // Drawn whole: the text's ink lies inside the label with room on both sides, and is as
    // wide as the text, so no digit is cut off.
    const struct {
        const char* name;
        QColor ink;
    } shown[] = {{"Lwon", QColor(128, 0, 0)}, {"LWinLoss", QColor(255, 0, 0)}};
    for (const auto& s : shown) {
        SCOPED_TRACE(s.name);
        OpaqueLabel* l = label(QString::fromLatin1(s.name));
        const auto [first, last] = inkColumns(l, s.ink);
        ASSERT_GE(first, 0);
        EXPECT_GT(first, 0);
        EXPECT_LT(last, l->width() - 1);
        const int advance = QFontMetrics(l->font()).horizontalAdvance(l->text().trimmed());
        EXPECT_GE(last - first + 1, advance * 8 / 10);
    }
}

}  // namespace
}  // namespace zelvora
