#pragma once

#include <sys/socket.h>

#include <QObject>
#include <QString>
#include <functional>

// How long a reverse lookup may take: one that has not answered by then counts as failed.
inline constexpr int PeerNameLookupMilliseconds = 1500;

// Looks up the name of the address on a background thread and hands it to found once, on the GUI
// thread inside Guard, within PeerNameLookupMilliseconds: empty when the lookup finds no name or
// has not answered by then. Nothing comes once receiver has been destroyed. Returns false, and
// nothing comes, when too many lookups are waiting already.
bool LookUpPeerName(const sockaddr_storage& address, socklen_t length, QObject& receiver,
                    std::function<void(const QString& name)> found);
