// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <array>

#include "game/board.h"

namespace zelvora {

// Each number's chance of being drawn, drawn as the board: 8 rows of 10 in two blocks of four
// with a band between them, each cell shaded by its chance and labelled with it, and a legend.
// Shades run from blue (drawn less often than a fair draw's 25 %) through white to red (more
// often). Needs a QGuiApplication for its fonts.
class ChancePicture {
public:
    // Indexed by number 1..80, in percent; each cell is labelled with its text.
    using Percents = PerNumber<double>;
    using Labels = PerNumber<QString>;

    static constexpr int Margin = 12;
    // Narrow enough for the picture to fit a viewer beside the game on a full HD screen.
    static constexpr int CellWidth = 58;
    static constexpr int CellHeight = 40;
    static constexpr int Spacing = 2;
    // The band between numbers 1..40 and 41..80, as on the board.
    static constexpr int Band = 20;
    static constexpr int LegendHeight = 64;
    static constexpr int Width = 2 * Margin + 10 * CellWidth + 9 * Spacing;
    static constexpr int Height = 2 * Margin + 8 * CellHeight + 6 * Spacing + Band + LegendHeight;
    static constexpr double Fair = 25.0;

    static QImage render(const Percents& percent, const Labels& label);
    // Where number 1..80 stands in the picture.
    static QRect cellRect(int number);
    // The shade of a chance, on a scale that reaches its strongest colours at fair ± spread.
    static QColor shade(double percent, double spread);
    // The scale of the picture: the largest distance from 25 % among the chances, rounded up to
    // half a point.
    static double spreadOf(const Percents& percent);
};

}  // namespace zelvora
