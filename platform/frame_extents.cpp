// SPDX-License-Identifier: MIT
#include "platform/frame_extents.h"

#include <QGuiApplication>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace zelvora {

namespace {

// Works out how wide a window's frame is, from the X server when there is a connection and
// otherwise from the difference between two Qt rectangles. On X11, of() needs the property's atom
// from this lookup, then fetches and checks the property at every call, waiting for the server's
// reply. mayHaveChanged() sorts raw events, so that a caller knows when another of() is
// worthwhile. The xcb replies are malloc'd, so each is held by a pointer that calls free.
xcb_atom_t frameExtentsAtom(xcb_connection_t* connection)
{
    static const char name[] = "_NET_FRAME_EXTENTS";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

bool FrameExtents::mayHaveChanged(const QByteArray& eventType, const void* message)
{
    // The type name has to match before the cast, as the pointer's meaning depends on it.
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    // The top bit marks an event sent by another client, as the manager's synthetic ones are.
    switch (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f) {
    // Which property changed is not looked at, so a new title answers true as well.
    case XCB_PROPERTY_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_CONFIGURE_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_EXPOSE: return true;
    default: return false;
    }
}

std::optional<QMargins> FrameExtents::of(const QWidget& window)
{
    // The offscreen platform may offer the X11 interface without a connection behind it.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) {
        // Elsewhere Qt's own figure is all there is (Wayland's decorations are Qt's own).
        const QRect frame = window.frameGeometry();
        const QRect inner = window.geometry();
        // Containment keeps the margins below from going negative.
        if (frame == inner || !frame.contains(inner))
            return std::nullopt;
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                        frame.right() - inner.right(), frame.bottom() - inner.bottom());
    }
    xcb_connection_t* connection = x11->connection();
    static const xcb_atom_t atom = frameExtentsAtom(connection);
    if (atom == XCB_ATOM_NONE)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, id, atom, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    // Four 32-bit items make 16 bytes; a shorter property would be read past its end.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32
        || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    // Left, right, top, bottom, in the screen's pixels.
    const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    if (sides[0] == 0 && sides[1] == 0 && sides[2] == 0 && sides[3] == 0)
        return std::nullopt;
    const qreal ratio = window.devicePixelRatioF();
    const auto scaled = [ratio](std::uint32_t side) { return qRound(side / ratio); };
    // QMargins takes left, top, right, bottom, hence the swapped indexes: 8, 8, 60, 8 at ratio 2
    // gives 4, 30, 4, 4.
    return QMargins(scaled(sides[0]), scaled(sides[2]), scaled(sides[1]), scaled(sides[3]));
}

}  // namespace zelvora
