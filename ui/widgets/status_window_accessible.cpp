// SPDX-License-Identifier: MIT
#include "ui/widgets/status_window_accessible.h"

#include <QMainWindow>

#include "ui/widgets/announcer.h"

namespace zelvora {

StatusWindowAccessible::StatusWindowAccessible(QMainWindow* window)
    : QAccessibleWidget(window, QAccessible::Window)
{}

QString StatusWindowAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty()) {
        // Looked up when asked: the interface may be made before the announcer is.
        if (const auto* announcer =
                widget()->findChild<const Announcer*>(QString(), Qt::FindDirectChildrenOnly))
            return announcer->status();
    }
    return QAccessibleWidget::text(t);
}

}  // namespace zelvora
