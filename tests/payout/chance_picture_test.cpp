// SPDX-License-Identifier: MIT
// Reads the built picture of each number's chance for what it tells the player: every cell's
// number and its chance as the document gives it, each readable against its shade (at least
// 4.5:1), and a legend inside the picture that runs from blue, "drawn less often", through
// "25 %: fair" to red, "drawn more often". Words are found by drawing them apart in the
// picture's type and looking for them pixel for pixel.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "tools/payout/chance_picture.h"

namespace zelvora {
namespace {

const QColor Black(Qt::black);
const QColor White(Qt::white);

QString builtFile(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// Relative luminance and contrast ratio as WCAG 2 defines them.
double luminance(const QColor& c)
{
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QFont pictureFont(int pixels, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The text drawn in ink on background, cut to its inked pixels; shift is the fraction of a
// pixel its start lies right of a whole pixel, which changes how its edges are shaded.
QImage word(const QString& text, const QFont& font, const QColor& ink, const QColor& background,
            double shift)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 8, metrics.height() + 8, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QPointF(4 + shift, 4 + metrics.ascent()), text);
    painter.end();
    QRect inked;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background.rgb())
                inked |= QRect(x, y, 1, 1);
    return image.copy(inked);
}

// Where the word lies wholly inside area of the picture, pixel for pixel; the first place found.
std::optional<QRect> findImage(const QImage& picture, const QImage& word, const QRect& area)
{
    const QRect within = area & picture.rect();
    for (int top = within.top(); top + word.height() - 1 <= within.bottom(); ++top) {
        for (int left = within.left(); left + word.width() - 1 <= within.right(); ++left) {
            bool same = true;
            for (int y = 0; same && y < word.height(); ++y)
                for (int x = 0; same && x < word.width(); ++x)
                    same = picture.pixel(left + x, top + y) == word.pixel(x, y);
            if (same)
                return QRect(left, top, word.width(), word.height());
        }
    }
    return std::nullopt;
}

// The text, in ink on background, at any fraction of a pixel.
std::optional<QRect> find(const QImage& picture, const QString& text, const QFont& font,
                          const QColor& ink, const QColor& background, const QRect& area)
{
    constexpr int Steps = 16;
    for (int step = 0; step < Steps; ++step)
        if (auto at =
                findImage(picture, word(text, font, ink, background, double(step) / Steps), area))
            return at;
    return std::nullopt;
}

class ChancePictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(picture_.load(builtFile(QStringLiteral("NumberChances.png")), "PNG"));
        picture_ = picture_.convertToFormat(QImage::Format_RGB32);
        QFile file(builtFile(QStringLiteral("Payout.hlp")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        static const QRegularExpression chance(
            QStringLiteral(R"re(<td class="chance" data-number="(\d+)"[^>]*>([^<]*)</td>)re"));
        for (auto it = chance.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();) {
            const auto m = it.next();
            const int n = m.captured(1).toInt();
            if (n >= 1 && n <= BoardNumbers)
                chances_[static_cast<std::size_t>(n)] = m.captured(2);
        }
        for (int n = 1; n <= BoardNumbers; ++n)
            ASSERT_FALSE(chances_[static_cast<std::size_t>(n)].isEmpty()) << n;
    }

    // The legend's bar: the longest run without the page's white on one row below the board
    // (the scale's middle is nearly white, the gaps between letters are white).
    QRect bar() const
    {
        QRect best;
        for (int y = ChancePicture::cellRect(BoardNumbers).bottom() + 1; y < picture_.height();
             ++y) {
            int start = -1;
            for (int x = 0; x <= picture_.width(); ++x) {
                const bool strong = x < picture_.width() && picture_.pixel(x, y) != White.rgb();
                if (strong && start < 0)
                    start = x;
                if (!strong && start >= 0) {
                    if (x - start > best.width())
                        best = QRect(start, y, x - start, 1);
                    else if (x - start == best.width() && start == best.left())
                        best.setBottom(y);
                    start = -1;
                }
            }
        }
        return best;
    }

    QImage picture_;
    PerNumber<QString> chances_;
};

// The legend reads each cell right: the bar's colour where the scale marks the cell's chance
// is the cell's own shade.
TEST_F(ChancePictureTest, EachCellHasTheLegendsShadeForItsChance)
{
    const QRect scale = bar();
    ASSERT_GT(scale.width(), picture_.width() / 3) << "no bar below the board";
    // The long marks, at 20, 25 and 30 %, reach further below the bar than the others.
    std::vector<int> marks;
    for (int x = scale.left(); x <= scale.right(); ++x)
        if (qGray(picture_.pixel(x, scale.bottom() + 5)) < 128)
            marks.push_back(x);
    ASSERT_EQ(marks.size(), 3u) << "the 20, 25 and 30 % marks";
    const double pixelsPerPoint = (marks[2] - marks[0]) / 10.0;
    for (int n = 1; n <= BoardNumbers; ++n) {
        const QColor shade =
            picture_.pixelColor(ChancePicture::cellRect(n).topLeft() + QPoint(3, 3));
        const double chance = chances_[static_cast<std::size_t>(n)].chopped(2).toDouble();
        const int at = marks[0] + static_cast<int>(std::lround((chance - 20.0) * pixelsPerPoint));
        int nearest = 255;
        for (int x = at - 1; x <= at + 1; ++x) {
            const QColor c = picture_.pixelColor(x, scale.center().y());
            nearest = std::min(
                nearest,
                std::max({std::abs(c.red() - shade.red()), std::abs(c.green() - shade.green()),
                          std::abs(c.blue() - shade.blue())}));
        }
        EXPECT_LE(nearest, 8) << "number " << n << " at " << chance
                              << " %: " << shade.name().toStdString() << " against the legend's "
                              << picture_.pixelColor(at, scale.center().y()).name().toStdString();
    }
}

// Each label is found in black or in white on its cell's shade, and that ink is readable there.
TEST_F(ChancePictureTest, EveryCellNamesItsNumberAndChanceReadably)
{
    for (int n = 1; n <= BoardNumbers; ++n) {
        const QRect cell = ChancePicture::cellRect(n);
        // Inside the cell's border, clear of its text.
        const QColor shade = picture_.pixelColor(cell.topLeft() + QPoint(3, 3));
        const struct {
            QString text;
            QFont font;
        } labels[] = {{QString::number(n), pictureFont(15, true)},
                      {chances_[static_cast<std::size_t>(n)], pictureFont(11, false)}};
        for (const auto& label : labels) {
            const std::string where =
                "number " + std::to_string(n) + ", \"" + label.text.toStdString() + "\"";
            std::optional<QColor> ink;
            for (const QColor& candidate : {Black, White})
                if (!ink && find(picture_, label.text, label.font, candidate, shade, cell))
                    ink = candidate;
            ASSERT_TRUE(ink) << where << " is not in its cell";
            EXPECT_GE(contrast(*ink, shade), 4.5) << where << " on " << shade.name().toStdString();
        }
    }
}

TEST_F(ChancePictureTest, TheLegendRunsFromBlueToRedInsideThePicture)
{
    const QRect scale = bar();
    ASSERT_GT(scale.width(), picture_.width() / 3) << "no bar below the board";
    const int y = scale.center().y();
    // The ends, inside the bar's grey outline.
    const QColor left = picture_.pixelColor(scale.left() + 1, y);
    const QColor right = picture_.pixelColor(scale.right() - 1, y);
    EXPECT_GT(left.blue(), left.red() + 100) << left.name().toStdString();
    EXPECT_GT(right.red(), right.blue() + 100) << right.name().toStdString();
    // Red's lead over blue in the colour's mix grows from end to end.
    const auto redder = [](const QColor& c) {
        return static_cast<double>(c.red() - c.blue()) / (c.red() + c.green() + c.blue() + 1);
    };
    double before = -1.0;
    for (int x = scale.left() + 1; x < scale.right(); ++x) {
        const double now = redder(picture_.pixelColor(x, y));
        ASSERT_GE(now + 0.02, before) << "the scale turns back at x " << x;
        before = std::max(before, now);
    }

    // Each caption beside its end, at the bar's height, wholly inside the picture.
    const QFont small = pictureFont(11, false);
    const auto wordAt = [&](const char* text, const QRect& area) {
        return find(picture_, QLatin1String(text), small, Black, White, area);
    };
    const int rowTop = scale.top() - 8;
    const int rowHeight = scale.height() + 16;
    const auto less = wordAt("drawn less often", QRect(0, rowTop, scale.left(), rowHeight));
    const auto more =
        wordAt("drawn more often",
               QRect(scale.right() + 1, rowTop, picture_.width() - scale.right(), rowHeight));
    EXPECT_TRUE(less) << "no \"drawn less often\" left of the bar " << scale.left();
    EXPECT_TRUE(more) << "no \"drawn more often\" right of the bar " << scale.right();

    // Below the bar: fair at its middle, and 20 % and 30 % as far to either side (the chances
    // reach beyond both).
    const QRect below(0, scale.bottom() + 1, picture_.width(), 30);
    const auto fair = wordAt("25 %: fair", below);
    const auto twenty = wordAt("20 %", below);
    const auto thirty = wordAt("30 %", below);
    ASSERT_TRUE(fair && twenty && thirty) << "a mark of the scale is missing";
    EXPECT_LE(std::abs(fair->center().x() - scale.center().x()), 2);
    EXPECT_LE(std::abs((scale.center().x() - twenty->center().x())
                       - (thirty->center().x() - scale.center().x())),
              2);
    EXPECT_LT(twenty->right(), fair->left());
    EXPECT_GT(thirty->left(), fair->right());
}

}  // namespace
}  // namespace zelvora
