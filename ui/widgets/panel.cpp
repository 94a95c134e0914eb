#include "ui/widgets/panel.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace zelvora {

namespace {

// One band of 3D lines on the outer pixels of r: top and left in topLeft, right and bottom
// in bottomRight (which owns the top-right and bottom-left corners).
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

// A bevel of the given width inside r; returns what is left inside it.
QRect drawBevel(QPainter& painter, QRect r, Panel::BevelCut cut, int width, const QPalette& pal)
{
    if (cut == Panel::BevelCut::None)
        return r;
    const QColor light = pal.color(QPalette::Active, QPalette::Light);
    const QColor dark = pal.color(QPalette::Active, QPalette::Dark);
    const bool raised = cut == Panel::BevelCut::Raised;
    for (int i = 0; i < width; ++i) {
        drawEdgeLines(painter, r, raised ? light : dark, raised ? dark : light);
        r.adjust(1, 1, -1, -1);
    }
    return r;
}

}  // namespace

Panel::Panel(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Panel::setBevelOuter(BevelCut cut)
{
    bevelOuter_ = cut;
    update();
}

void Panel::setBevelInner(BevelCut cut)
{
    bevelInner_ = cut;
    update();
}

void Panel::setBevelWidth(int width)
{
    bevelWidth_ = std::max(1, width);
    update();
}

void Panel::setBorderSingle(bool on)
{
    borderSingle_ = on;
    update();
}

void Panel::setCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void Panel::setCaptionColor(const QColor& color)
{
    captionColor_ = color;
    update();
}

void Panel::setBackgroundColor(const QColor& color)
{
    backgroundColor_ = color;
    update();
}

QPoint Panel::clientOrigin() const
{
    return borderSingle_ ? QPoint(BorderWidth, BorderWidth) : QPoint(0, 0);
}

QRect Panel::clientRect() const
{
    const int b = borderSingle_ ? BorderWidth : 0;
    return rect().adjusted(b, b, -b, -b);
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), backgroundColor_);
    if (borderSingle_) {
        // The sunken two-line client edge: shadow over highlight outside, dark shadow over
        // the light face inside.
        drawEdgeLines(painter, rect(), pal.color(QPalette::Active, QPalette::Dark),
                      pal.color(QPalette::Active, QPalette::Light));
        drawEdgeLines(painter, rect().adjusted(1, 1, -1, -1),
                      pal.color(QPalette::Active, QPalette::Shadow),
                      pal.color(QPalette::Active, QPalette::Midlight));
    }
    QRect inside = drawBevel(painter, clientRect(), bevelOuter_, 1, pal);
    inside = drawBevel(painter, inside, bevelInner_, bevelWidth_, pal);
    if (caption_.isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(captionColor_);
    painter.drawText(clientRect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

}  // namespace zelvora
