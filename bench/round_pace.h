#pragma once

#include <chrono>

// The pause of a run "at a player's pace" between an answer on the screen and the next press:
// far longer than either window takes to paint a move, so that both have painted before it.
inline constexpr std::chrono::milliseconds PlayerPause(5);
