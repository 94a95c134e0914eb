// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

namespace zelvora {

class BetBox;

// The bet box as assistive technology sees it: the focused spin box, with the value the box
// reads, its range, its text and caret (those of its edit), and actions that step it. Its
// edit and arrows are its children. While the box is disabled (a draw runs) neither the value
// nor a step can be set through it, as the keyboard cannot.
class BetBoxAccessible : public QAccessibleWidget,
                         public QAccessibleValueInterface,
                         public QAccessibleTextInterface {
public:
    explicit BetBoxAccessible(BetBox* box);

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

    // The edit's text and caret, read and moved through the box.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    static void notifyValueChanged(BetBox* box);
    static void notifyCursorMoved(BetBox* box, int position);

private:
    BetBox* box() const;
    QAccessibleTextInterface* editText() const;
};

}  // namespace zelvora
