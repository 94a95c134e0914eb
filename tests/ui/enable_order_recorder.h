// SPDX-License-Identifier: MIT
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <initializer_list>
#include <string>
#include <vector>

#include "game/game_state.h"

namespace zelvora {

// Records, in order, each change of the enabled state and each gain of the focus of the
// watched controls, with whether the board was locked at that moment, as "btnPlay off locked".
class EnableOrderRecorder : public QObject {
public:
    EnableOrderRecorder(const GameState& game, std::initializer_list<QWidget*> controls)
        : game_(game)
    {
        for (QWidget* w : controls)
            w->installEventFilter(this);
    }
    std::vector<std::string> lines;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        const std::string lock = game_.boardLocked() ? " locked" : " open";
        if (event->type() == QEvent::EnabledChange) {
            lines.push_back(w->objectName().toStdString() + (w->isEnabled() ? " on" : " off")
                            + lock);
        } else if (event->type() == QEvent::FocusIn) {
            lines.push_back(w->objectName().toStdString() + " focus" + lock);
        }
        return false;
    }

private:
    const GameState& game_;
};

}  // namespace zelvora
