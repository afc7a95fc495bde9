#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/receive_reference.h"

// The input of a receive target as steps: a byte n below 255, then the n bytes of one read
// from the opponent (fewer at the end of the input); or the byte 255, then two bytes that pick
// the cell of a press of the local player (each taken modulo 19, plus 1).
std::vector<ReceiveStep> StepsOf(const std::uint8_t* data, std::size_t size);

// Plays the steps on a fresh match of the role, connected through the twin of the network: each
// read as the read event brings it, each press as the board picture hands it on; and again with
// the bytes between two presses as one read, and as one byte per read. Aborts unless each time
// the window, the Board and what was sent show what the rules give, no stone is drawn off the
// board, the Board is never addressed outside its cells, and a stream of whole moves on the board
// with no press in it is applied the same whatever the cuts.
void CheckReceivePath(Role role, const std::vector<ReceiveStep>& steps);
