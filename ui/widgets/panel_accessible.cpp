// SPDX-License-Identifier: MIT
#include "ui/widgets/panel_accessible.h"

#include "ui/widgets/panel.h"
#include "ui/widgets/panel_caption_accessible.h"
#include "ui/widgets/read_only_text.h"

namespace zelvora {

// Presents a panel's child widgets as a group and puts the painted caption before them as child 0,
// which moves each widget child up by one. The caption's interface is made at the first request
// and registered under captionId_, which later requests and the destructor use. childCount, child
// and indexOfChild each test hasCaption afresh, so their numbering must be changed together.
PanelAccessible::PanelAccessible(Panel* panel) : QAccessibleWidget(panel, QAccessible::Grouping) {}

PanelAccessible::~PanelAccessible()
{
    // The caption's interface has no QObject whose destruction would make Qt drop it, so it is
    // deleted here. An id of 0 means it was never made.
    if (captionId_ != 0)
        QAccessible::deleteAccessibleInterface(captionId_);
}

Panel* PanelAccessible::panel() const
{
    return static_cast<Panel*>(widget());
}

bool PanelAccessible::hasCaption() const
{
    return !panel()->caption().isEmpty();
}

QAccessibleInterface* PanelAccessible::caption() const
{
    if (!hasCaption())
        return nullptr;
    if (captionId_ == 0)
        captionId_ = QAccessible::registerAccessibleInterface(new PanelCaptionAccessible(panel()));
    return QAccessible::accessibleInterface(captionId_);
}

int PanelAccessible::childCount() const
{
    return QAccessibleWidget::childCount() + (hasCaption() ? 1 : 0);
}

QAccessibleInterface* PanelAccessible::child(int index) const
{
    if (!hasCaption())
        return QAccessibleWidget::child(index);
    return index == 0 ? caption() : QAccessibleWidget::child(index - 1);
}

int PanelAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!hasCaption())
        return QAccessibleWidget::indexOfChild(child);
    if (child != nullptr && child == caption())
        return 0;
    const int index = QAccessibleWidget::indexOfChild(child);
    // Beside a caption, base index 1 becomes 2, but -1 must stay -1, or an unknown child would be
    // taken for the caption at 0.
    return index < 0 ? index : index + 1;
}

void PanelAccessible::notifyCaptionChanged(Panel* panel, const QString& before,
                                           const QString& after)
{
    auto* iface = dynamic_cast<PanelAccessible*>(QAccessible::queryAccessibleInterface(panel));
    if (iface != nullptr)
        ReadOnlyText::notifyTextChanged(iface->caption(), before, after, true);
}

}  // namespace zelvora
