// SPDX-License-Identifier: MIT
#pragma once

class QWindow;

namespace zelvora {

// Brings a window of this program forward on behalf of the program that started it, as the
// player's last action there asked for it.
//
// Window managers that prevent focus stealing (mutter, KWin) grant an activation only for a
// user action newer than the one the active window last had; a viewer asked through a pipe has
// had no user action of its own. On X11, when the active window is the parent program's, the
// request carries that window's last user time (Qt keeps it in _NET_WM_USER_TIME), so the
// manager sees the player's own click behind it. Elsewhere nothing is sent: on Wayland Qt's own
// activation stands (xdg-activation with a token from XDG_ACTIVATION_TOKEN or from the
// viewer's own focused window), and Qt 6.4 gives the game no public way to ask for a token.
class WindowActivation {
public:
    // Whether the request was sent.
    static bool onBehalfOfParent(const QWindow& window);
};

}  // namespace zelvora
