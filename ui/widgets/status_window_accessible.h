// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

class QMainWindow;

namespace zelvora {

// A main window as assistive technology sees it: Qt's own window, but described by the status
// its announcer holds (the stake and the cards), so that a screen reader's Where Am I on the
// window says them. The description changes silently, as the announcer's status does: the
// window is the screen reader's focus during a draw, and a change of its description would be
// spoken there in the middle of the draw's telling.
class StatusWindowAccessible : public QAccessibleWidget {
public:
    explicit StatusWindowAccessible(QMainWindow* window);

    QString text(QAccessible::Text t) const override;
};

}  // namespace zelvora
