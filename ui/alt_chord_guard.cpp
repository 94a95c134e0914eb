// SPDX-License-Identifier: MIT
#include "ui/alt_chord_guard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>

namespace zelvora {

namespace {

bool isModifier(int key)
{
    switch (key) {
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_unknown: return true;
    default: return false;
    }
}

}  // namespace

AltChordGuard::AltChordGuard(QMenuBar* bar) : QObject(bar), bar_(bar)
{
    QCoreApplication::instance()->installEventFilter(this);
}

AltChordGuard::~AltChordGuard()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool AltChordGuard::eventFilter(QObject*, QEvent* event)
{
    // The bar starts watching for Alt's release when it is asked whether Alt alone overrides a
    // shortcut, which Qt asks before it delivers a key press.
    if (event->type() != QEvent::ShortcutOverride || bar_.isNull())
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() == Qt::Key_Alt) {
        // Alt as typed is spontaneous, and starts afresh; Alt as the bridge sends it on after a
        // chord is kept from the bar.
        if (event->spontaneous()) {
            chord_ = false;
            return false;
        }
        return chord_;
    }
    if (!key->modifiers().testFlag(Qt::AltModifier) || isModifier(key->key()))
        return false;
    chord_ = true;
    return false;
}

}  // namespace zelvora
