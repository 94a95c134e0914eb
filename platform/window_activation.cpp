// SPDX-License-Identifier: MIT
#include "platform/window_activation.h"

#include <QGuiApplication>
#include <QWindow>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <unistd.h>
#include <xcb/xcb.h>

namespace zelvora {

namespace {

template<typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The first 32-bit item of a window's property of the given type, if it has one.
std::optional<std::uint32_t> first(xcb_connection_t* connection, xcb_window_t window,
                                   xcb_atom_t property, xcb_atom_t type)
{
    if (window == XCB_WINDOW_NONE || property == XCB_ATOM_NONE)
        return std::nullopt;
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, type, 0, 1), nullptr),
        &std::free);
    if (!reply || reply->type != type || reply->format != 32
        || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
    return value;
}

}  // namespace

bool WindowActivation::onBehalfOfParent(const QWindow& window)
{
    // Only the xcb platform: the offscreen one may offer an X11 interface with no connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || QGuiApplication::platformName() != QLatin1String("xcb") || !x11->connection())
        return false;
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return false;
    const xcb_atom_t activeAtom = atom(connection, "_NET_ACTIVE_WINDOW");
    const auto active = first(connection, screen->root, activeAtom, XCB_ATOM_WINDOW);
    if (!active || *active == XCB_WINDOW_NONE)
        return false;
    // Only for the program that started this one: its user action is the one behind the
    // request.
    const auto pid = first(connection, *active, atom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
    if (!pid || static_cast<pid_t>(*pid) != getppid())
        return false;
    // Qt keeps the user time on a window of its own, named by the top level.
    const auto timeWindow =
        first(connection, *active, atom(connection, "_NET_WM_USER_TIME_WINDOW"), XCB_ATOM_WINDOW);
    const xcb_atom_t userTime = atom(connection, "_NET_WM_USER_TIME");
    const auto time = first(connection, timeWindow.value_or(*active), userTime, XCB_ATOM_CARDINAL);
    if (!time || *time == 0)
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window.winId());
    message.type = activeAtom;
    // Source 1, an application; the time of the user action; the window active now.
    message.data.data32[0] = 1;
    message.data.data32[1] = *time;
    message.data.data32[2] = *active;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

}  // namespace zelvora
