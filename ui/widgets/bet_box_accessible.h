// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

#include "ui/widgets/line_edit_text.h"

namespace zelvora {

class BetBox;

// The bet box as assistive technology sees it: the focused spin box, with the value the box
// reads, its range, its text and caret (those of its edit), and actions that step it. Its
// edit and arrows are its children. While the box is disabled (a draw runs) neither the value
// nor a step can be set through it, as the keyboard cannot.
class BetBoxAccessible : public QAccessibleWidget,
                         public QAccessibleValueInterface,
                         public LineEditText {
public:
    explicit BetBoxAccessible(BetBox* box);

    QString text(QAccessible::Text t) const override;
    using LineEditText::text;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    QVariant currentValue() const override;
    // Rounded to a whole number and clamped to the box's range; anything not finite is ignored.
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    static void notifyValueChanged(BetBox* box);
    static void notifyCursorMoved(BetBox* box, int position);
    static void notifySelectionChanged(BetBox* box);

protected:
    QLineEdit* textEdit() const override;

private:
    BetBox* box() const;
};

}  // namespace zelvora
