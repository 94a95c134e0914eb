// SPDX-License-Identifier: MIT
#include "ui/widgets/panel_caption_accessible.h"

#include <QAccessible>

#include "ui/widgets/panel.h"

namespace zelvora {

// Answers for the caption by reading the panel at each call, so a new caption, position or state
// needs no update here. The QPointer turns null when the panel is destroyed; from then on the
// interface is invalid, its text and rectangle are empty and its state is invisible. shownText
// feeds both the name and the offset-based reads inherited from ReadOnlyText.
PanelCaptionAccessible::PanelCaptionAccessible(Panel* panel) : panel_(panel) {}

bool PanelCaptionAccessible::isValid() const
{
    return !panel_.isNull();
}

QWindow* PanelCaptionAccessible::window() const
{
    return panel_ ? panel_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* PanelCaptionAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(panel_.data());
}

QString PanelCaptionAccessible::shownText() const
{
    return panel_ ? panel_->caption() : QString();
}

QString PanelCaptionAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? shownText() : QString();
}

QRect PanelCaptionAccessible::rect() const
{
    if (!panel_)
        return {};
    const QRect local = panel_->captionRect();
    return {panel_->mapToGlobal(local.topLeft()), local.size()};
}

QAccessible::State PanelCaptionAccessible::state() const
{
    QAccessible::State state;
    state.readOnly = true;
    if (!panel_ || !panel_->isVisible())
        state.invisible = true;
    if (panel_ && !panel_->isEnabled())
        state.disabled = true;
    return state;
}

void* PanelCaptionAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // With two base classes the text interface can lie at another address than this. Qt casts the
    // void* straight back to QAccessibleTextInterface, so the pointer must be converted first.
    return t == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
}

}  // namespace zelvora
