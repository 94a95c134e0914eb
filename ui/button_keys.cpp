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
