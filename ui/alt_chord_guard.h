// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>

class QMenuBar;

namespace zelvora {

// Keeps Alt used in a chord (Alt+X, a button's mnemonic) from lighting the menu bar. Qt's
// menu bar lights its first item when Alt is released with no other key between its press and
// release. With the accessibility bridge on (a screen reader running) every key reaches the
// window twice, as typed and again once the screen reader has seen it; the bar arms itself
// again on the second Alt, and a chord's key, taken as a shortcut, never comes a second time
// to disarm it. A player who pressed Exit by Alt+X in a draw found "Payout" lit, and heard it,
// for the rest of the draw. Alt pressed and released alone still lights the bar.
class AltChordGuard : public QObject {
public:
    explicit AltChordGuard(QMenuBar* bar);
    ~AltChordGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QMenuBar> bar_;
    // Another key was typed while Alt was held.
    bool chord_ = false;
};

}  // namespace zelvora
