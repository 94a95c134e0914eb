// SPDX-License-Identifier: MIT
#include "ui/widgets/opaque_label.h"

#include <QAccessible>
#include <QPainter>
#include <QPalette>

#include "ui/widgets/opaque_label_accessible.h"
#include "ui/widgets/widget_accessibility.h"

namespace zelvora {

// Draws a text label on a background of its own. The setters store a value and ask for a repaint,
// and paintEvent() later reads the stored values, so several changes in a row can share one paint.
// The text is the one property whose change is also told to assistive technology.
OpaqueLabel::OpaqueLabel(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Every pixel is painted here, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    WidgetAccessibility::install();
}

void OpaqueLabel::setText(const QString& text)
{
    // An unchanged text is neither repainted nor announced.
    if (text == text_)
        return;
    const QString before = text_;
    text_ = text;
    update();
    // Comes after text_ is set, so a client that queries the label on hearing the event finds the
    // new text.
    if (QAccessible::isActive())
        OpaqueLabelAccessible::notifyTextChanged(this, before, text_);
}

void OpaqueLabel::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

void OpaqueLabel::setWordWrap(bool on)
{
    wordWrap_ = on;
    update();
}

void OpaqueLabel::setTextColor(const QColor& color)
{
    textColor_ = color;
    update();
}

void OpaqueLabel::setBackgroundColor(const QColor& color)
{
    backgroundColor_ = color;
    update();
}

int OpaqueLabel::textFlags() const
{
    int flags = 0;
    // Builds exactly one horizontal and one vertical flag. Centre wins over right when both are
    // set, and anything else, Qt::AlignJustify included, falls back to left.
    if (alignment_ & Qt::AlignHCenter)
        flags |= Qt::AlignHCenter;
    else if (alignment_ & Qt::AlignRight)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    flags |= (alignment_ & Qt::AlignVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
    if (wordWrap_)
        flags |= Qt::TextWordWrap;
    return flags;
}

void OpaqueLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Must stay ahead of the return for an empty text, or a label just emptied would keep its old
    // pixels.
    painter.fillRect(rect(), backgroundColor_);
    if (text_.isEmpty())
        return;
    painter.setFont(font());
    const int flags = textFlags();
    if (isEnabled()) {
        painter.setPen(textColor_);
        painter.drawText(rect(), flags, text_);
        return;
    }
    // Greyed: a highlight copy one pixel down and right, then the shadow copy in place.
    const QPalette& pal = palette();
    // The highlight goes first so that the shadow copy lies on top where they overlap. The Active
    // group is named because a disabled widget's palette would otherwise answer with its Disabled
    // colours.
    painter.setPen(pal.color(QPalette::Active, QPalette::Light));
    painter.drawText(rect().translated(1, 1), flags, text_);
    painter.setPen(pal.color(QPalette::Active, QPalette::Dark));
    painter.drawText(rect(), flags, text_);
}

}  // namespace zelvora
