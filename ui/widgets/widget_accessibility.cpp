// SPDX-License-Identifier: MIT
#include "ui/widgets/widget_accessibility.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMainWindow>

#include "ui/widgets/announcement.h"
#include "ui/widgets/announcement_accessible.h"
#include "ui/widgets/announcer.h"
#include "ui/widgets/announcer_accessible.h"
#include "ui/widgets/bet_box.h"
#include "ui/widgets/bet_box_accessible.h"
#include "ui/widgets/bet_box_edit_accessible.h"
#include "ui/widgets/number_cell.h"
#include "ui/widgets/number_cell_accessible.h"
#include "ui/widgets/opaque_label.h"
#include "ui/widgets/opaque_label_accessible.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/panel_accessible.h"
#include "ui/widgets/status_window_accessible.h"

namespace zelvora {

// Connects widgets to their accessible interfaces. install registers create with Qt, which then
// calls it when an interface is asked for; create picks by the object's actual type, not the class
// name passed. What it returns belongs to Qt, which caches and deletes it.
void WidgetAccessibility::install()
{
    // The initializer of a local static runs once, even with concurrent first calls, so later
    // calls register nothing.
    static const bool installed = [] {
        QAccessible::installFactory(&WidgetAccessibility::create);
        return true;
    }();
    (void)installed;
}

QAccessibleInterface* WidgetAccessibility::create(const QString&, QObject* object)
{
    // Asked once per class of the object's hierarchy, most derived first; the labels and
    // panels have no meta-object of their own and are asked for as plain widgets.
    if (!object->isWidgetType())
        return nullptr;
    if (auto* cell = qobject_cast<NumberCell*>(object))
        return new NumberCellAccessible(cell);
    if (auto* box = qobject_cast<BetBox*>(object))
        return new BetBoxAccessible(box);
    // Only an edit whose direct parent is a BetBox matches; other line edits fall through to Qt's
    // own interface.
    if (auto* edit = qobject_cast<QLineEdit*>(object);
        edit && qobject_cast<BetBox*>(edit->parent()))
        return new BetBoxEditAccessible(edit);
    // qobject_cast goes by the meta-object, so it couldn't tell this class from its base;
    // dynamic_cast goes by the C++ type.
    if (auto* label = dynamic_cast<OpaqueLabel*>(object))
        return new OpaqueLabelAccessible(label);
    if (auto* panel = dynamic_cast<Panel*>(object))
        return new PanelAccessible(panel);
    if (auto* note = qobject_cast<Announcement*>(object))
        return new AnnouncementAccessible(note);
    if (auto* announcer = qobject_cast<Announcer*>(object))
        return new AnnouncerAccessible(announcer);
    // Takes any main window, even one without an Announcer, whose description then stays Qt's.
    if (auto* window = qobject_cast<QMainWindow*>(object))
        return new StatusWindowAccessible(window);
    // Null declines, so Qt goes on looking elsewhere.
    return nullptr;
}

}  // namespace zelvora
