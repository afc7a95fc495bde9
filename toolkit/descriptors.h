#pragma once

// File descriptors, which every connection costs one of: a peer that holds many connections
// open must not take the last ones, which Qt needs (its wake-up pipes, fonts, windows).

// How many descriptors at the top of the limit are kept for everything but accepted connections.
inline constexpr int DescriptorReserve = 64;

// Raises the process's soft limit on open descriptors to its hard limit. Call once at start.
void RaiseDescriptorLimit();

// True when every descriptor below the reserve is in use: a new connection would eat into it.
// held is any descriptor the caller has open; it is duplicated for a moment to find out.
bool DescriptorsRunningLow(int held);
