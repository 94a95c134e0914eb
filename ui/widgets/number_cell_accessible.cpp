// SPDX-License-Identifier: MIT
#include "ui/widgets/number_cell_accessible.h"

#include <QApplication>
#include <QMetaObject>

#include "ui/widgets/number_cell.h"

namespace zelvora {

NumberCellAccessible::NumberCellAccessible(NumberCell* cell)
    : QAccessibleWidget(cell, QAccessible::Button)
{}

NumberCell* NumberCellAccessible::cell() const
{
    return static_cast<NumberCell*>(widget());
}

QString NumberCellAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return cell()->accessibleName().isEmpty() ? QString::number(cell()->number())
                                                  : cell()->accessibleName();
    case QAccessible::Description:
        cell()->noteDescriptionKnown();
        return cell()->stateDescription();
    default: return QAccessibleWidget::text(t);
    }
}

QStringList NumberCellAccessible::actionNames() const
{
    return {pressAction()};
}

void NumberCellAccessible::doAction(const QString& actionName)
{
    if (actionName != pressAction())
        return;
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != cell()->window())
        return;
    // Bound to the cell: a cell destroyed meanwhile drops the click.
    QMetaObject::invokeMethod(cell(), &NumberCell::pressAction, Qt::QueuedConnection);
}

QAccessible::State NumberCellAccessible::state() const
{
    // The window's board keys give a cell the focus, though Tab and the mouse never do.
    QAccessible::State state = QAccessibleWidget::state();
    state.focusable = true;
    return state;
}

QStringList NumberCellAccessible::keyBindingsForAction(const QString&) const
{
    // Space and Enter pick the focused cell, but no key of its own reaches a cell from
    // elsewhere.
    return {};
}

void NumberCellAccessible::notifyStateDescriptionChanged(NumberCell* cell)
{
    QAccessibleEvent event(cell, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

}  // namespace zelvora
