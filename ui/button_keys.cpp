// SPDX-License-Identifier: MIT
#include "ui/button_keys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QShortcutEvent>

namespace zelvora {

ButtonKeys::ButtonKeys(QObject* parent) : QObject(parent) {}

void ButtonKeys::watch(QAbstractButton* button)
{
    button->installEventFilter(this);
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button == nullptr)
        return false;
    switch (event->type()) {
    case QEvent::Shortcut:
        // A button receives only its own mnemonic. One shared by two buttons stays Qt's: it
        // moves the focus between them.
        if (static_cast<QShortcutEvent*>(event)->isAmbiguous())
            return false;
        button->click();
        return true;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Qt moves the focus between push buttons with the arrows: from Play at the end of a
        // draw a stray Right walked to Exit, and Space then closed the game. On the desktop
        // the game comes from, only Tab moves it.
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: return true;
        default: break;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // A held key presses once, as a held Space does.
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
    default: return false;
    }
}

}  // namespace zelvora
