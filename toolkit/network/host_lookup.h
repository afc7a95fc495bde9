#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/network/system_sockets.h"

// Resolves host (UTF-8, passed on exactly as given) for TCP to port on a background thread, and
// hands the outcome to done on the GUI thread, unless receiver has been destroyed by then.
void LookUpHostInBackground(std::string host, int port, QObject& receiver,
                            std::function<void(HostAddresses)> done);
