#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// A position as it travels: column first. DecodeMove does not check the range.
struct Move {
    std::int32_t column;
    std::int32_t row;
};

// A field of a received text that is not a number: "'<field>' is not a valid integer value".
class EConvertError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The four ASCII digits of a move, column then row, each with a leading zero below 10.
// 1 <= column, row <= 19.
std::string EncodeMove(int column, int row);

// Reads a move from the whole text of one message: characters 1-2 are the column field,
// 3-4 the row field, anything after them is ignored. Throws EConvertError naming the first
// field (column before row) that is not an integer.
Move DecodeMove(std::string_view text);

// The word the host sends to every connection after its opponent's.
inline constexpr std::string_view RejectionWord = "ERROR";

// True only when the text is exactly the rejection word: same bytes, same length.
bool IsRejectionWord(std::string_view text);
