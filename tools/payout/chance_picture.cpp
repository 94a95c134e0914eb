// SPDX-License-Identifier: MIT
#include "tools/payout/chance_picture.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zelvora {

namespace {

// A diverging scale from a colour-blind-safe palette: blue, white, red.
constexpr std::array<QRgb, 7> Stops = {0x2166ac, 0x67a9cf, 0xd1e5f0, 0xf7f7f7,
                                       0xfddbc7, 0xef8a62, 0xb2182b};

// Sizes are in pixels, not points, so the text fits the fixed cell geometry whatever the screen's
// resolution. The style hint picks another sans-serif face where the named family is not
// installed.
QFont font(int pixels, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QString percentText(double percent, int decimals)
{
    return QString::number(percent, 'f', decimals) + QStringLiteral(" %");
}

// Black or white, whichever stands out more from the shade by the WCAG contrast ratio: one of
// them always reaches at least 4.5:1, the least a reader of small text needs.
QColor textOn(const QColor& background)
{
    // Undoes the sRGB transfer curve, since luminance is a weighted sum of linear light, not of
    // stored channel values.
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * linear(background.redF())
        + 0.7152 * linear(background.greenF()) + 0.0722 * linear(background.blueF());
    // The two ratios meet at a luminance of about 0.18, where both are about 4.58; darker shades
    // get white text, lighter ones and a tie black.
    const double onBlack = (luminance + 0.05) / 0.05;
    const double onWhite = 1.05 / (luminance + 0.05);
    return onWhite > onBlack ? Qt::white : Qt::black;
}

}  // namespace

QRect ChancePicture::cellRect(int number)
{
    if (number < 1 || number > BoardNumbers)
        return {};
    const BoardPlace at = boardPlace(number);
    // Every row step already includes one Spacing, so the lower block adds only the rest of the
    // band. Row 3 ends at 12 + 3 * 42 + 40 = 178 and row 4 starts at 12 + 4 * 42 + 18 = 198, 20
    // pixels on.
    const int top = Margin + at.row * (CellHeight + Spacing) + (at.lowerBlock ? Band - Spacing : 0);
    return {Margin + at.column * (CellWidth + Spacing), top, CellWidth, CellHeight};
}

double ChancePicture::spreadOf(const Percents& percent)
{
    // The floor of half a point keeps the divisions by spread in shade() and the legend valid when
    // every chance is exactly 25.
    double spread = 0.5;
    for (int n = 1; n <= BoardNumbers; ++n)
        spread = std::max(spread, std::fabs(percent[static_cast<std::size_t>(n)] - Fair));
    // Rounds up so no finite chance falls off the scale: a largest distance of 4.85 gives
    // ceil(9.7) / 2 = 5.
    return std::ceil(spread * 2.0) / 2.0;
}

QColor ChancePicture::shade(double percent, double spread)
{
    // Position on the scale, 0 at fair - spread, 1 at fair + spread; white for a figure that is
    // none, so the index below always lies on the scale.
    const double raw = (percent - Fair) / (2.0 * spread) + 0.5;
    const double at = std::isfinite(raw) ? std::clamp(raw, 0.0, 1.0) : 0.5;
    const double scaled = at * static_cast<double>(Stops.size() - 1);
    // The cap keeps low + 1 inside the table: at the very top scaled is 6, low becomes 5 and t 1,
    // which yields the last stop exactly. For 27.5 with spread 5, scaled is 4.5, so stops 4 and 5
    // mix half and half into (246, 179, 149).
    const auto low = std::min(static_cast<std::size_t>(scaled), Stops.size() - 2);
    const double t = scaled - static_cast<double>(low);
    const QColor a(Stops[low]);
    const QColor b(Stops[low + 1]);
    const auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

QImage ChancePicture::render(const Percents& percent, const Labels& label)
{
    // One spread serves the cells and the legend, so a colour means the same chance in both.
    const double spread = spreadOf(percent);
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    for (int number = 1; number <= BoardNumbers; ++number) {
        const double chance = percent[static_cast<std::size_t>(number)];
        const QRect cell = cellRect(number);
        const QColor background = shade(chance, spread);
        painter.fillRect(cell, background);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so it is
        // drawn one smaller to stay within the cell.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        painter.setPen(textOn(background));
        painter.setFont(font(15, true));
        painter.drawText(cell.adjusted(0, 3, 0, -CellHeight / 2), Qt::AlignCenter,
                         QString::number(number));
        painter.setFont(font(11, false));
        painter.drawText(cell.adjusted(0, CellHeight / 2, 0, -3), Qt::AlignCenter,
                         label[static_cast<std::size_t>(number)]);
    }

    // The legend: the scale as a bar, with whole percents marked and 25 % named fair.
    const int barTop = cellRect(BoardNumbers).bottom() + 1 + 16;
    const int barLeft = Margin + 110;
    const int barWidth = Width - 2 * barLeft;
    const int barHeight = 12;
    for (int x = 0; x < barWidth; ++x) {
        // Samples at the pixel's centre, so the bar's two halves mirror each other about fair.
        const double at = (x + 0.5) / barWidth;
        painter.fillRect(barLeft + x, barTop, 1, barHeight,
                         shade(Fair + (2.0 * at - 1.0) * spread, spread));
    }
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(barLeft, barTop, barWidth - 1, barHeight - 1);
    painter.setPen(Qt::black);
    painter.setFont(font(11, false));
    const QFontMetrics metrics(painter.font());
    const auto xOf = [&](double p) {
        return barLeft
            + static_cast<int>(std::lround((p - (Fair - spread)) / (2.0 * spread) * barWidth));
    };
    // Only whole percents within the scale get a mark; a spread of 0.5 covers 24.5 to 25.5 and
    // leaves just 25.
    for (int whole = static_cast<int>(std::ceil(Fair - spread));
         whole <= static_cast<int>(std::floor(Fair + spread)); ++whole) {
        // The scale's upper end maps one pixel past the bar, so its mark is pulled back onto the
        // last column.
        const int x = std::min(xOf(whole), barLeft + barWidth - 1);
        const bool labelled = whole % 5 == 0;
        painter.drawLine(x, barTop + barHeight, x, barTop + barHeight + (labelled ? 6 : 3));
        if (labelled) {
            const QString text = whole == static_cast<int>(Fair) ? QStringLiteral("25 %: fair")
                                                                 : percentText(whole, 0);
            const int w = metrics.horizontalAdvance(text);
            // drawText takes the baseline here, so adding the ascent puts the top of the text 8
            // pixels below the bar, clear of the longer marks.
            painter.drawText(x - w / 2, barTop + barHeight + 8 + metrics.ascent(), text);
        }
    }
    const int captionBaseline = barTop + (barHeight + metrics.ascent()) / 2 - 1;
    const QString less = QStringLiteral("drawn less often");
    const QString more = QStringLiteral("drawn more often");
    painter.drawText(barLeft - 8 - metrics.horizontalAdvance(less), captionBaseline, less);
    painter.drawText(barLeft + barWidth + 8, captionBaseline, more);
    painter.end();
    return image;
}

}  // namespace zelvora
