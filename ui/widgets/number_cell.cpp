// SPDX-License-Identifier: MIT
#include "ui/widgets/number_cell.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/widgets/number_cell_accessible.h"
#include "ui/widgets/widget_accessibility.h"

namespace zelvora {

NumberCell::NumberCell(int number, QWidget* parent)
    : QWidget(parent), number_(number), text_(QString::number(number))
{
    // Cells never enter the tab chain and a click gives them no focus; the window's own keys
    // take the focus onto the board.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    WidgetAccessibility::install();
}

void NumberCell::setText(const QString& text)
{
    text_ = text;
    update();
}

void NumberCell::setTextColor(const QColor& color)
{
    textColor_ = color;
    update();
}

void NumberCell::setBackgroundColor(const QColor& color)
{
    backgroundColor_ = color;
    update();
}

void NumberCell::setStateDescription(const QString& description, Tell tell)
{
    if (description == stateDescription_)
        return;
    stateDescription_ = description;
    // Only assistive technology that read the old state may still hold it. A change of the
    // whole board is told to it just before it reads a cell again, as the focus or the
    // pointer reaches it: told of every cell at once, a screen reader gets 80 events each
    // time a draw dims the board or a new game frees it, and falls behind in them.
    changeUntold_ = descriptionKnown_;
    if (tell == Tell::Now || hasFocus() || underMouse())
        tellStateChange();
}

void NumberCell::tellStateChange()
{
    if (!changeUntold_)
        return;
    changeUntold_ = false;
    if (QAccessible::isActive())
        NumberCellAccessible::notifyStateDescriptionChanged(this);
}

void NumberCell::focusInEvent(QFocusEvent* event)
{
    // Before Qt tells of the focus, so the screen reader reads the state anew.
    tellStateChange();
    QWidget::focusInEvent(event);
}

void NumberCell::enterEvent(QEnterEvent* event)
{
    tellStateChange();
    QWidget::enterEvent(event);
}

void NumberCell::click()
{
    emit clicked(number_);
}

void NumberCell::pressAction()
{
    clickFrom(ClickSource::Action);
    // The reader that pressed the cell is reading it.
    tellStateChange();
}

void NumberCell::clickFrom(ClickSource source)
{
    const bool echo = lastSource_ != ClickSource::None && lastSource_ != source
        && lastClick_.isValid() && lastClick_.elapsed() < SamePressMs;
    // The echo is spent: a third click is a press of its own.
    lastSource_ = echo ? ClickSource::None : source;
    lastClick_.start();
    if (!echo)
        click();
}

void NumberCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor_);
    // The border lies on the outermost pixels, so neighbours that overlap by one pixel share
    // a single line.
    const QRect r = rect();
    const QColor black(0, 0, 0);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), black);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), black);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), black);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), black);
    if (!text_.isEmpty()) {
        painter.setFont(font());
        painter.setPen(textColor_);
        painter.setClipRect(r.adjusted(1, 1, -1, -1));
        painter.drawText(r.adjusted(1, 1, -1, -1),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text_);
        painter.setClipping(false);
    }
    if (hasFocus())
        paintFocusFrame(painter);
}

// Every other pixel of a frame one pixel inside the border, in the text's colour, which stands
// out on the cell's background in every state.
void NumberCell::paintFocusFrame(QPainter& painter) const
{
    const QRect f = rect().adjusted(2, 2, -2, -2);
    if (f.width() < 2 || f.height() < 2)
        return;
    for (int x = f.left(); x <= f.right(); ++x) {
        for (int y : {f.top(), f.bottom()})
            if ((x + y) % 2 == 0)
                painter.fillRect(QRect(x, y, 1, 1), textColor_);
    }
    for (int y = f.top() + 1; y < f.bottom(); ++y) {
        for (int x : {f.left(), f.right()})
            if ((x + y) % 2 == 0)
                painter.fillRect(QRect(x, y, 1, 1), textColor_);
    }
}

void NumberCell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// A double click is one click, as a label reports it on the desktop the game was made for: the
// second press of a quick pair neither picks again nor refuses the pick just made. A screen
// reader that clicks twice because it took its first click for a miss picks once too.
void NumberCell::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void NumberCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const bool wasPressed = pressed_;
        pressed_ = false;
        event->accept();
        // A press dragged out of the cell and released there is no click, as with a button.
        if (wasPressed && rect().contains(event->position().toPoint()))
            clickFrom(ClickSource::Pointer);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace zelvora
