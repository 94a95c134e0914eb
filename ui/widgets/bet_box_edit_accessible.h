// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

#include "ui/widgets/line_edit_text.h"

class QLineEdit;

namespace zelvora {

// The bet box's edit as assistive technology sees it: the text the box shows, a child of the
// box's spin box. The box holds the focus and tells the value and caret; this part never says
// it has the focus, so a screen reader that hears of the edit's own text changes leaves the
// focus on the spin box and speaks the value it tells.
class BetBoxEditAccessible : public QAccessibleWidget, public LineEditText {
public:
    explicit BetBoxEditAccessible(QLineEdit* edit);

    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

protected:
    QLineEdit* textEdit() const override;
};

}  // namespace zelvora
