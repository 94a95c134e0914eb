// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

namespace zelvora {

class NumberCell;

// A board cell as assistive technology sees it: a button named by its number, whatever its
// caption shows, described by its state, focusable, with a press action that clicks it.
class NumberCellAccessible : public QAccessibleWidget {
public:
    explicit NumberCellAccessible(NumberCell* cell);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    // The click comes from the event loop, never from inside the call: a click may open a
    // modal message box, and the screen reader that asked must have its answer first. A cell
    // that a modal window blocks ignores the press, as it ignores a mouse click.
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    static void notifyStateDescriptionChanged(NumberCell* cell);

private:
    NumberCell* cell() const;
};

}  // namespace zelvora
