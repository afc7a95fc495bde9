#pragma once

struct xcb_connection_t;

// The X server as the round-trip programs reach it: through the connection Qt's X11 platform
// opened, beside Qt's own use of it.

// This application's connection to the X server on X11; null on any other platform.
xcb_connection_t* XServerConnection();

// Returns once the X server has handled every request sent on the connection before: the server
// handles one client's requests in order and answers this one after them.
void WaitForXServer(xcb_connection_t* connection);
