#pragma once

// The part the player chose in the start-up dialog: the host creates a game and places the
// black stones, the guest joins one and places the white stones.
enum class Role { Host, Guest };
