// SPDX-License-Identifier: MIT
#pragma once

// The 3D line drawing shared by the panel, the bevel and the bet box.

#include <QColor>
#include <QPalette>
#include <QRect>

class QPainter;

namespace zelvora {

// One band of lines on the outermost pixels of r: top and left in topLeft, right and bottom in
// bottomRight (which owns the top-right and bottom-left corner pixels).
void drawEdgeLines(QPainter& painter, const QRect& r, const QColor& topLeft,
                   const QColor& bottomRight);

// The two-pixel sunken edge of an edit box or client area on the outer pixels of r: shadow
// over highlight outside, dark shadow over the light face inside, from the Active group.
void drawSunkenEdge(QPainter& painter, const QRect& r, const QPalette& palette);

}  // namespace zelvora
