// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <vector>

#include "game/game_state.h"

class QWidget;

namespace zelvora {

class NumberCell;

// The keyboard's way onto the board, which the tab chain leaves out. F6, the desktop's key
// for the next pane, takes the focus to the cell visited last (at first 1) and, pressed on
// the board, back to the control that had it. On the board the arrows move over the rows of
// ten and stop at the edges, Home and End go to the ends of the row, Space, Enter and Return
// pick the cell as a click does, and Escape, Tab and Shift+Tab leave as F6 does. The cells
// stay no tab stops and a click still gives them no focus.
class BoardKeys : public QObject {
public:
    using Cells = std::array<NumberCell*, BoardNumbers + 1>;

    // tabOrder is the window's tab chain, where the focus goes back to when the control that
    // had it can no longer take it.
    BoardKeys(QWidget* window, const Cells& cells, std::vector<QWidget*> tabOrder);

    // The cell that has the focus, or 0.
    int focusedCell() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onNextPane();
    void enter();
    void leave(Qt::FocusReason reason);
    void moveTo(int number);
    // Where an arrow or Home/End leads from number, or number itself at an edge.
    static int target(int number, int key);

    QWidget* window_;
    Cells cells_;
    std::vector<QWidget*> tabOrder_;
    QPointer<QWidget> returnTo_;
    int visited_ = 1;
};

}  // namespace zelvora
