#include "x_server.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>

xcb_connection_t* XServerConnection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

void WaitForXServer(xcb_connection_t* connection) {
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
