// SPDX-License-Identifier: MIT
#include "ui/widgets/opaque_label_accessible.h"

#include "ui/widgets/opaque_label.h"

namespace zelvora {

// Offers a label's text to assistive technology both as its name and, through shownText(), as
// readable content. An accessible name set on the widget replaces the shown text as the name but
// leaves the content alone.
OpaqueLabelAccessible::OpaqueLabelAccessible(OpaqueLabel* label)
    : QAccessibleWidget(label, QAccessible::StaticText)
{}

OpaqueLabel* OpaqueLabelAccessible::label() const
{
    return static_cast<OpaqueLabel*>(widget());
}

QString OpaqueLabelAccessible::shownText() const
{
    return label()->text();
}

QString OpaqueLabelAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && label()->accessibleName().isEmpty())
        return label()->text();
    return QAccessibleWidget::text(t);
}

void* OpaqueLabelAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // ReadOnlyText is not the first base, so the cast must pick its address before the type is
    // lost in void*.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

void OpaqueLabelAccessible::notifyTextChanged(OpaqueLabel* label, const QString& before,
                                              const QString& after)
{
    // The last argument is true while no accessible name is set, that is, while the shown text
    // doubles as the name.
    ReadOnlyText::notifyTextChanged(QAccessible::queryAccessibleInterface(label), before, after,
                                    label->accessibleName().isEmpty());
}

}  // namespace zelvora
