// SPDX-License-Identifier: MIT
#include "platform/native_window.h"

#include <xcb/xcb.h>

namespace zelvora {

// Recognises the X server's notice that one given window is gone, by event type, then event code,
// then window id.
bool NativeWindow::destroyedBy(const QByteArray& eventType, const void* message, WId window)
{
    if (eventType != "xcb_generic_event_t" || !message || window == 0)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
        return false;
    // The notice may be about another window, such as a child.
    return reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window;
}

}  // namespace zelvora
