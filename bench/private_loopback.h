#pragma once

// Moves this process, and every process it starts from now on, into a network namespace of
// its own with only its loopback up, so that no other program on the machine can take or
// reach its ports. False, with nothing changed, when the system does not allow it (it needs
// the privilege to create namespaces). Throws std::runtime_error when the namespace was made
// but its loopback cannot be brought up.
bool EnterPrivateLoopback();

// Nothing holds the TCP port on the local addresses: a listener could bind it now.
bool PortIsFree(int port);
