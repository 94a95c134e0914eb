// SPDX-License-Identifier: MIT
#include "ui/widgets/text_contrast.h"

#include <algorithm>
#include <cmath>

namespace zelvora {

namespace {

// The mid grey that most styles give disabled text.
constexpr int UsualGrey = 128;

double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableGreyOn(const QColor& background)
{
    // Black and white always reach the goal from the side they lie on, so the walk ends.
    const bool darker =
        contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background);
    for (int v = UsualGrey; v >= 0 && v <= 255; v += darker ? -1 : 1) {
        const QColor grey(v, v, v);
        if (contrastRatio(grey, background) >= ReadableContrast)
            return grey;
    }
    return darker ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace zelvora
