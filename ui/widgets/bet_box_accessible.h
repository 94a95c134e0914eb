// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

namespace zelvora {

class BetBox;

// The bet box as assistive technology sees it: a spin box with the value the box reads, its
// range and its text, and actions that step it. Its edit and arrows are parts of it, not
// children; the edit takes the keyboard focus for it. While the box is disabled (a draw runs)
// neither the value nor a step can be set through it, as the keyboard cannot.
class BetBoxAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit BetBoxAccessible(BetBox* box);

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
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

private:
    BetBox* box() const;
};

}  // namespace zelvora
