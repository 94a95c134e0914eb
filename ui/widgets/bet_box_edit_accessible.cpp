// SPDX-License-Identifier: MIT
#include "ui/widgets/bet_box_edit_accessible.h"

#include <QLineEdit>

namespace zelvora {

// Takes the answers Qt and LineEditText give about the live edit and overrides those on focus and
// selection, leaving its text and caret readable.
BetBoxEditAccessible::BetBoxEditAccessible(QLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::StaticText)
{}

QLineEdit* BetBoxEditAccessible::textEdit() const
{
    return static_cast<QLineEdit*>(widget());
}

QAccessible::State BetBoxEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.focusable = false;
    state.focused = false;
    return state;
}

void* BetBoxEditAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

// Both offsets are written whatever the index, so a caller that skips selectionCount still gets an
// empty range.
void BetBoxEditAccessible::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
}

int BetBoxEditAccessible::selectionCount() const
{
    return 0;
}

}  // namespace zelvora
