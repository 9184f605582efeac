#pragma once

// What a window manager sends when the user closes a window from its title
// bar or with Alt+F4: the ICCCM WM_DELETE_WINDOW message, sent to the window
// on the test's own X display (xdotool only destroys windows outright).
#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>

#include "privatedisplay.h"

#include <cstdlib>
#include <cstring>

namespace pennaro::test {

inline xcb_atom_t InternAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// False when the display could not be reached.
inline bool SendWindowManagerClose(const PrivateDisplay &display, quint32 window)
{
    // The display admits only holders of its cookie, which xcb reads from
    // the file XAUTHORITY names.
    qputenv("XAUTHORITY", display.authority().toLocal8Bit());
    xcb_connection_t *connection = xcb_connect(display.name().toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = InternAtom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = InternAtom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Checked, so that the server has taken the message before the
    // connection closes.
    xcb_generic_error_t *error = xcb_request_check(connection,
        xcb_send_event_checked(
            connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event)));
    const bool sent = error == nullptr;
    free(error);
    xcb_disconnect(connection);
    return sent;
}

} // namespace pennaro::test
