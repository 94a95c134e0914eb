// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

#include "ui/widgets/line_edit_text.h"

class QLineEdit;

namespace zelvora {

// The bet box's edit as assistive technology sees it: the text the box shows, a child of the
// box's spin box. The box holds the focus and tells the value and caret; this part never says
// it has the focus, so a screen reader that hears of the edit's own text changes leaves the
// focus on the spin box and speaks the value it tells. Nor does it tell a selection: the box
// does, while it has the focus. Qt's edit drops its selection as the focus leaves and says so,
// and a reader that had heard the selection from the edit would say "Text unselected." on
// every way out of the box.
class BetBoxEditAccessible : public QAccessibleWidget, public LineEditText {
public:
    explicit BetBoxEditAccessible(QLineEdit* edit);

    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;

protected:
    QLineEdit* textEdit() const override;
};

}  // namespace zelvora
