// SPDX-License-Identifier: MIT
#include "ui/widgets/announcement_accessible.h"

#include "ui/widgets/announcement.h"

namespace zelvora {

// Presents a note as a notification, reading its text afresh on each name query.
AnnouncementAccessible::AnnouncementAccessible(Announcement* note)
    : QAccessibleWidget(note, QAccessible::Notification)
{}

QString AnnouncementAccessible::text(QAccessible::Text t) const
{
    // The cast relies on the constructor accepting only an Announcement.
    if (t == QAccessible::Name)
        return static_cast<Announcement*>(widget())->text();
    return QAccessibleWidget::text(t);
}

}  // namespace zelvora
