// SPDX-License-Identifier: MIT
#include "ui/widgets/bevel.h"

#include <QPainter>
#include <QPalette>

#include "ui/widgets/edge_lines.h"

namespace zelvora {

Bevel::Bevel(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Purely decorative: clicks reach the controls it surrounds or covers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void Bevel::setShape(Shape shape)
{
    shape_ = shape;
    update();
}

void Bevel::setStyle(Style style)
{
    style_ = style;
    update();
}

void Bevel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor light = palette().color(QPalette::Active, QPalette::Light);
    const QColor dark = palette().color(QPalette::Active, QPalette::Dark);
    const bool raised = style_ == Style::Raised;
    const QRect r = rect();
    if (shape_ == Shape::Box) {
        drawEdgeLines(painter, r, raised ? light : dark, raised ? dark : light);
        return;
    }
    // The etched frame: two offset outlines, the lower-right one first so the other lies on
    // top. Lowered cuts a groove (dark over light), raised a ridge (light over dark).
    const QColor back = raised ? dark : light;
    const QColor front = raised ? light : dark;
    const QRect lowerRight = r.adjusted(1, 1, 0, 0);
    const QRect upperLeft = r.adjusted(0, 0, -1, -1);
    drawEdgeLines(painter, lowerRight, back, back);
    drawEdgeLines(painter, upperLeft, front, front);
}

}  // namespace zelvora
