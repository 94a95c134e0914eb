// SPDX-License-Identifier: MIT
#include "ui/widgets/edge_lines.h"

#include <QPainter>

namespace zelvora {

// Draws one-pixel 3D edges as thin filled rectangles, so the painter's pen plays no part. The
// right and bottom fills come last to win the shared corners, and an empty rectangle draws
// nothing.
void drawEdgeLines(QPainter& painter, const QRect& r, const QColor& topLeft,
                   const QColor& bottomRight)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}

void drawSunkenEdge(QPainter& painter, const QRect& r, const QPalette& palette)
{
    drawEdgeLines(painter, r, palette.color(QPalette::Active, QPalette::Dark),
                  palette.color(QPalette::Active, QPalette::Light));
    // The inner band is inset by one pixel on each side; an r two pixels wide leaves it no width,
    // and drawEdgeLines() then skips it.
    drawEdgeLines(painter, r.adjusted(1, 1, -1, -1),
                  palette.color(QPalette::Active, QPalette::Shadow),
                  palette.color(QPalette::Active, QPalette::Midlight));
}

}  // namespace zelvora
