// SPDX-License-Identifier: MIT
#include "ui/widgets/bet_box_accessible.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

#include "ui/widgets/bet_box.h"

namespace zelvora {

// Answers queries about a bet box from the live widget, keeping no copy of its value or text.
// Queries and actions arrive through the virtual methods; interface_cast hands out the value and
// text sides, and the text side works on the edit that textEdit returns. Changes travel the other
// way through the static notify functions, which need only the box and pass Qt an event built on
// the stack.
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
    // Each interface is a separate base subobject, so the cast must come before the pointer turns
    // into void*, or the caller would get the wrong address.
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
    // Stops the inherited actions too, not just the steps.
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
    // A NaN would pass through the clamp unchanged, and a failed conversion would read as 0.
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

void BetBoxAccessible::notifySelectionChanged(BetBox* box)
{
    const QLineEdit* edit = box->lineEdit();
    // Without a selection selectionStart is -1, so the caret stands in: a caret at 4 gives the
    // empty range 4 to 4.
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    QAccessibleTextSelectionEvent event(box, start, start + edit->selectionLength());
    // The event's own default is the selection's end, which is wrong for a selection made
    // backwards.
    event.setCursorPosition(edit->cursorPosition());
    QAccessible::updateAccessibility(&event);
}

QLineEdit* BetBoxAccessible::textEdit() const
{
    return box()->lineEdit();
}

}  // namespace zelvora
