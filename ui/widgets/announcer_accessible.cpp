// SPDX-License-Identifier: MIT
#include "ui/widgets/announcer_accessible.h"

#include "ui/widgets/announcer.h"

namespace zelvora {

AnnouncerAccessible::AnnouncerAccessible(Announcer* announcer)
    : QAccessibleWidget(announcer, QAccessible::StatusBar)
{}

QString AnnouncerAccessible::text(QAccessible::Text t) const
{
    // Fetched on each query, so the latest setStatus shows; the cast holds because the constructor
    // takes only an Announcer.
    if (t == QAccessible::Name)
        return static_cast<Announcer*>(widget())->status();
    // Other kinds, such as Description, keep Qt's answer.
    return QAccessibleWidget::text(t);
}

}  // namespace zelvora
