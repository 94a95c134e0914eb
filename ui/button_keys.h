// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QAbstractButton;

namespace zelvora {

// The keys of the window's push buttons as players expect them: a button's mnemonic (Alt with
// its underlined character) presses it at once, and Enter or Return presses the button that
// has the focus. Qt's own mnemonic animates the press and clicks only when the animation
// ends, so input that follows at once (a pick straight after Alt+2) would come first; and
// Qt presses a button with Enter only in a dialog. The arrows do nothing on a button: Qt's
// would move the focus to the next one. Tab order is left alone.
class ButtonKeys : public QObject {
public:
    explicit ButtonKeys(QObject* parent);

    void watch(QAbstractButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zelvora
