// SPDX-License-Identifier: MIT
#pragma once

// How well text stands out from its ground, by the WCAG 2 formula, and a greyed-text colour
// that still reads on a coloured ground.

#include <QColor>

namespace zelvora {

// The contrast a text needs to be read comfortably (WCAG 2, level AA for normal text).
inline constexpr double ReadableContrast = 4.5;

// The relative luminance of an sRGB colour, 0 (black) to 1 (white).
double relativeLuminance(const QColor& color);

// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double contrastRatio(const QColor& a, const QColor& b);

// The grey for disabled text on background: the platform's usual mid grey where that reads,
// else the nearest grey, darker on a light ground or lighter on a dark one, that reaches
// ReadableContrast.
QColor readableGreyOn(const QColor& background);

}  // namespace zelvora
