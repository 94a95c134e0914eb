// SPDX-License-Identifier: MIT
#include "ui/board_keys.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <utility>

#include "ui/widgets/number_cell.h"

namespace zelvora {

namespace {

// Moves the keyboard focus between the window's controls and the board, and over the board's
// cells. An F6 shortcut on the window toggles between enter() and leave(), while an event filter
// on each cell turns key presses into moves, clicks or a departure. enter() stores the control to
// return to and leave() uses it up; moveTo() records the cell at which the next entry starts.
constexpr int Rows = BoardNumbers / BoardRowLength;

// Numbers start at 1, hence the shift before dividing: with rows of ten, 10 gives 9 / 10 = row 0
// and 11 gives row 1.
int rowOf(int number)
{
    return (number - 1) / BoardRowLength;
}

int columnOf(int number)
{
    return (number - 1) % BoardRowLength;
}

// The inverse of rowOf() and columnOf(): row 1, column 9 gives 1 * 10 + 9 + 1 = 20.
int numberAt(int row, int column)
{
    return row * BoardRowLength + column + 1;
}

}  // namespace

BoardKeys::BoardKeys(QWidget* window, const Cells& cells, std::vector<QWidget*> tabOrder)
    : QObject(window), window_(window), cells_(cells), tabOrder_(std::move(tabOrder))
{
    // While the window is active, also during a draw; a message box in front takes it.
    auto* nextPane = new QShortcut(QKeySequence(Qt::Key_F6), window);
    nextPane->setContext(Qt::WindowShortcut);
    connect(nextPane, &QShortcut::activated, this, &BoardKeys::onNextPane);
    for (int n = 1; n <= BoardNumbers; ++n)
        cells_[static_cast<std::size_t>(n)]->installEventFilter(this);
}

int BoardKeys::focusedCell() const
{
    for (int n = 1; n <= BoardNumbers; ++n)
        if (cells_[static_cast<std::size_t>(n)]->hasFocus())
            return n;
    return 0;
}

void BoardKeys::onNextPane()
{
    if (focusedCell() != 0)
        leave(Qt::ShortcutFocusReason);
    else
        enter();
}

void BoardKeys::enter()
{
    // Read before moveTo(), which makes a cell the focus widget.
    returnTo_ = window_->focusWidget();
    moveTo(visited_);
}

void BoardKeys::leave(Qt::FocusReason reason)
{
    // Null if that control has been destroyed meanwhile, as returnTo_ is a QPointer; the first
    // usable control of the tab chain then takes its place.
    QWidget* to = returnTo_;
    const auto canTake = [](const QWidget* w) {
        return w != nullptr && w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus;
    };
    if (!canTake(to)) {
        to = nullptr;
        for (QWidget* control : tabOrder_) {
            if (canTake(control)) {
                to = control;
                break;
            }
        }
    }
    returnTo_ = nullptr;
    // With no control able to take the focus, it is cleared, so the board still lets go of the
    // keyboard.
    if (to != nullptr)
        to->setFocus(reason);
    else if (QWidget* focus = window_->focusWidget())
        focus->clearFocus();
}

void BoardKeys::moveTo(int number)
{
    visited_ = number;
    // Qt tells assistive technology of the new focus, so a screen reader reads the cell.
    cells_[static_cast<std::size_t>(number)]->setFocus(Qt::OtherFocusReason);
}

// Left and Right do not wrap into the next row: from 20, Right stays at 20, Down leads to 30 and
// Home to 11.
int BoardKeys::target(int number, int key)
{
    const int row = rowOf(number);
    const int column = columnOf(number);
    switch (key) {
    case Qt::Key_Left: return column > 0 ? number - 1 : number;
    case Qt::Key_Right: return column < BoardRowLength - 1 ? number + 1 : number;
    case Qt::Key_Up: return row > 0 ? number - BoardRowLength : number;
    case Qt::Key_Down: return row < Rows - 1 ? number + BoardRowLength : number;
    case Qt::Key_Home: return numberAt(row, 0);
    case Qt::Key_End: return numberAt(row, BoardRowLength - 1);
    default: return number;
    }
}

bool BoardKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* cell = qobject_cast<NumberCell*>(watched);
    if (cell == nullptr)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Qt marks keys of the numeric pad with this modifier; without the mask its arrows and Enter
    // would count as modified and be passed over.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (mods != Qt::NoModifier)
            return false;
        // At an edge the target is the same cell, and the key is still consumed.
        moveTo(target(cell->number(), key->key()));
        return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods != Qt::NoModifier)
            return false;
        // A held key picks once: a repeat would only be refused as already selected.
        if (!key->isAutoRepeat())
            cell->click();
        // Repeats are swallowed as well, so they do not reach the cell's own key handling.
        return true;
    case Qt::Key_Escape:
        if (mods != Qt::NoModifier)
            return false;
        leave(Qt::OtherFocusReason);
        return true;
    case Qt::Key_Tab:
        if (mods == Qt::NoModifier) {
            leave(Qt::TabFocusReason);
            return true;
        }
        if (mods == Qt::ShiftModifier) {
            leave(Qt::BacktabFocusReason);
            return true;
        }
        return false;
    // Qt usually reports Shift+Tab as Backtab with Shift still set, so Shift is allowed here.
    case Qt::Key_Backtab:
        if ((mods & ~Qt::ShiftModifier) != Qt::NoModifier)
            return false;
        leave(Qt::BacktabFocusReason);
        return true;
    default: return false;
    }
}

}  // namespace zelvora
