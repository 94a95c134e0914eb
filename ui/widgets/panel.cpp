// SPDX-License-Identifier: MIT
#include "ui/widgets/panel.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>

#include "ui/widgets/edge_lines.h"
#include "ui/widgets/panel_accessible.h"
#include "ui/widgets/widget_accessibility.h"

namespace zelvora {

namespace {

// A bevel of the given width inside r; returns what is left inside it.
QRect drawBevel(QPainter& painter, QRect r, Panel::BevelCut cut, int width, const QPalette& pal)
{
    // An absent bevel takes no room, so whatever is drawn next starts at the same edge.
    if (cut == Panel::BevelCut::None)
        return r;
    const QColor light = pal.color(QPalette::Active, QPalette::Light);
    const QColor dark = pal.color(QPalette::Active, QPalette::Dark);
    const bool raised = cut == Panel::BevelCut::Raised;
    // Each pass draws a ring one pixel wide and steps inside it: a width of 2 in a 100 x 50
    // rectangle leaves 96 x 46.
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
    // Qt no longer clears the background, so paintEvent() has to fill the whole panel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    WidgetAccessibility::install();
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
    // Zero and negative widths become 1; a bevel is turned off by its cut, not by its width.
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
    if (caption == caption_)
        return;
    const QString before = caption_;
    caption_ = caption;
    update();
    // The caption is already stored here, so a client that asks for it during the event gets the
    // new one.
    if (QAccessible::isActive())
        PanelAccessible::notifyCaptionChanged(this, before, caption_);
}

void Panel::setCaptionColor(const QColor& color)
{
    captionColor_ = color;
    update();
}

void Panel::setBackgroundColor(const QColor& color)
{
    backgroundColor_ = color;
    // Children drawn by the style (buttons, sliders) shade their outlines from the window
    // colour; they must take the panel's, not that of whatever lies around the panel.
    QPalette pal = palette();
    // Only this role changes; the light and dark colours that the bevels use stay as they were.
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    update();
}

QPoint Panel::clientOrigin() const
{
    // Must agree with the top-left corner of clientRect().
    return borderSingle_ ? QPoint(BorderWidth, BorderWidth) : QPoint(0, 0);
}

QRect Panel::clientRect() const
{
    const int b = borderSingle_ ? BorderWidth : 0;
    return rect().adjusted(b, b, -b, -b);
}

QRect Panel::captionRect() const
{
    // Uses the same font, rectangle and flags as the drawing in paintEvent(); change them
    // together, or the result no longer tells where the caption lies.
    return QFontMetrics(font()).boundingRect(clientRect(), CaptionFlags, caption_);
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), backgroundColor_);
    if (borderSingle_)
        drawSunkenEdge(painter, rect(), pal);
    // Works from the outside in, each bevel starting where the one before ended. The outer bevel
    // is always one pixel wide; bevelWidth_ applies to the inner one alone.
    const QRect insideOuter = drawBevel(painter, clientRect(), bevelOuter_, 1, pal);
    drawBevel(painter, insideOuter, bevelInner_, bevelWidth_, pal);
    if (caption_.isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(captionColor_);
    // Laid out in the client area rather than inside the bevels, so changing a bevel does not move
    // the caption. It is drawn last and lies over them where they meet.
    painter.drawText(clientRect(), CaptionFlags, caption_);
}

}  // namespace zelvora
