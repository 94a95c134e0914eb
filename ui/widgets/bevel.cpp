#include "ui/widgets/bevel.h"

#include <QPainter>
#include <QPalette>

namespace zelvora {

namespace {

// A one-pixel outline of r: top and left in topLeft, right and bottom in bottomRight.
void outline(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}

}  // namespace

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
        outline(painter, r, raised ? light : dark, raised ? dark : light);
        return;
    }
    // The etched frame: two offset outlines, the lower-right one first so the other lies on
    // top. Lowered cuts a groove (dark over light), raised a ridge (light over dark).
    const QColor back = raised ? dark : light;
    const QColor front = raised ? light : dark;
    const QRect lowerRight = r.adjusted(1, 1, 0, 0);
    const QRect upperLeft = r.adjusted(0, 0, -1, -1);
    outline(painter, lowerRight, back, back);
    outline(painter, upperLeft, front, front);
}

}  // namespace zelvora
