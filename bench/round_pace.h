#pragma once

#include <chrono>

// The pause of a run "at a player's pace" between an answer on the screen and the next press:
// far longer than either window takes to paint a move, so that both have painted before it.
inline constexpr std::chrono::milliseconds PlayerPause(5);

// The pause before the first press, once the two sides are connected: a player looks at the
// board before moving, so both windows have shown the connection and settled by then.
inline constexpr std::chrono::milliseconds FirstMovePause(100);
