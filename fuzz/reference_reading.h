#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rules/move_message.h"

// The move message read straight from the table of what a field may be, written apart from
// the decoder so that the fuzz targets can hold the decoder to it.

// The value of a field of at most two characters, or nothing when the field breaks the rule.
std::optional<int> ReadField(std::string_view field);

// What decoding a text must give: the move, or the conversion error's message.
struct ReferenceDecoding {
    std::optional<Move> move;
    std::string error;
};
ReferenceDecoding ReadMoveMessage(std::string_view text);

// The five bytes E, R, R, O, R and nothing else.
bool IsExactlyRejectionWord(std::string_view text);
