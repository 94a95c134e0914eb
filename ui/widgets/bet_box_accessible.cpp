// SPDX-License-Identifier: MIT
#include "ui/widgets/bet_box_accessible.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

#include "ui/widgets/bet_box.h"

namespace zelvora {

BetBoxAccessible::BetBoxAccessible(BetBox* box) : QAccessibleWidget(box, QAccessible::SpinBox) {}

BetBox* BetBoxAccessible::box() const
{
    return static_cast<BetBox*>(widget());
}

QString BetBoxAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return box()->text();
    return QAccessibleWidget::text(t);
}

QAccessible::State BetBoxAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = box()->isEnabled();
    return state;
}

void* BetBoxAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QStringList BetBoxAccessible::actionNames() const
{
    return QAccessibleWidget::actionNames() << increaseAction() << decreaseAction();
}

void BetBoxAccessible::doAction(const QString& actionName)
{
    if (!box()->isEnabled())
        return;
    if (actionName == increaseAction())
        box()->stepBy(1);
    else if (actionName == decreaseAction())
        box()->stepBy(-1);
    else
        QAccessibleWidget::doAction(actionName);
}

QVariant BetBoxAccessible::currentValue() const
{
    return box()->value();
}

void BetBoxAccessible::setCurrentValue(const QVariant& value)
{
    bool isNumber = false;
    const double wanted = value.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(wanted) || !box()->isEnabled())
        return;
    // Clamped before rounding, so the conversion to int cannot overflow.
    const double inRange = std::clamp(wanted, double(BetBox::Minimum), double(BetBox::Maximum));
    box()->setValue(static_cast<int>(std::lround(inRange)));
}

QVariant BetBoxAccessible::maximumValue() const
{
    return BetBox::Maximum;
}

QVariant BetBoxAccessible::minimumValue() const
{
    return BetBox::Minimum;
}

QVariant BetBoxAccessible::minimumStepSize() const
{
    return 1;
}

void BetBoxAccessible::notifyValueChanged(BetBox* box)
{
    QAccessibleValueChangeEvent event(box, box->value());
    QAccessible::updateAccessibility(&event);
}

void BetBoxAccessible::notifyCursorMoved(BetBox* box, int position)
{
    QAccessibleTextCursorEvent event(box, position);
    QAccessible::updateAccessibility(&event);
}

QAccessibleTextInterface* BetBoxAccessible::editText() const
{
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(box()->lineEdit());
    return edit != nullptr ? edit->textInterface() : nullptr;
}

// Qt's line edit always has a text interface; the checks only keep a broken build of Qt from
// taking the box down with it.
void BetBoxAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (QAccessibleTextInterface* text = editText())
        text->selection(selectionIndex, startOffset, endOffset);
}

int BetBoxAccessible::selectionCount() const
{
    QAccessibleTextInterface* text = editText();
    return text != nullptr ? text->selectionCount() : 0;
}

void BetBoxAccessible::addSelection(int startOffset, int endOffset)
{
    if (QAccessibleTextInterface* text = editText())
        text->addSelection(startOffset, endOffset);
}

void BetBoxAccessible::removeSelection(int selectionIndex)
{
    if (QAccessibleTextInterface* text = editText())
        text->removeSelection(selectionIndex);
}

void BetBoxAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (QAccessibleTextInterface* text = editText())
        text->setSelection(selectionIndex, startOffset, endOffset);
}

int BetBoxAccessible::cursorPosition() const
{
    QAccessibleTextInterface* text = editText();
    return text != nullptr ? text->cursorPosition() : 0;
}

void BetBoxAccessible::setCursorPosition(int position)
{
    if (QAccessibleTextInterface* text = editText())
        text->setCursorPosition(position);
}

QString BetBoxAccessible::text(int startOffset, int endOffset) const
{
    QAccessibleTextInterface* text = editText();
    return text != nullptr ? text->text(startOffset, endOffset) : QString();
}

QString BetBoxAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    QAccessibleTextInterface* text = editText();
    return text != nullptr ? text->textBeforeOffset(offset, boundaryType, startOffset, endOffset)
                           : QString();
}

QString BetBoxAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    QAccessibleTextInterface* text = editText();
    return text != nullptr ? text->textAfterOffset(offset, boundaryType, startOffset, endOffset)
                           : QString();
}

QString BetBoxAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                       int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    QAccessibleTextInterface* text = editText();
    return text != nullptr ? text->textAtOffset(offset, boundaryType, startOffset, endOffset)
                           : QString();
}

int BetBoxAccessible::characterCount() const
{
    QAccessibleTextInterface* text = editText();
    return text != nullptr ? text->characterCount() : 0;
}

QRect BetBoxAccessible::characterRect(int offset) const
{
    QAccessibleTextInterface* text = editText();
    return text != nullptr ? text->characterRect(offset) : QRect();
}

int BetBoxAccessible::offsetAtPoint(const QPoint& point) const
{
    QAccessibleTextInterface* text = editText();
    return text != nullptr ? text->offsetAtPoint(point) : -1;
}

void BetBoxAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    if (QAccessibleTextInterface* text = editText())
        text->scrollToSubstring(startIndex, endIndex);
}

QString BetBoxAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    QAccessibleTextInterface* text = editText();
    return text != nullptr ? text->attributes(offset, startOffset, endOffset) : QString();
}

}  // namespace zelvora
