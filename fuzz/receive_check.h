#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/receive_reference.h"

// The input of a receive target as the reads of one connection: a byte n, then the n bytes
// of that read (fewer at the end of the input), then the next read the same way.
std::vector<std::string> ReadsOf(const std::uint8_t* data, std::size_t size);

// Feeds the reads to a fresh match of the role one by one, as its read handler does, and
// again the same bytes as one read and as one byte per read. Aborts unless each time the
// window and the Board show what the receive rules give, no stone is drawn off the board,
// the Board is never addressed outside its cells, and a stream of whole moves on the board
// is applied the same whatever the cuts.
void CheckReceivePath(Role role, const std::vector<std::string>& reads);
