#include "rules/move_message.h"

#include <limits>

namespace {

constexpr std::size_t FieldLength = 2;

[[noreturn]] void RejectField(std::string_view field) {
    std::string message;
    message.reserve(field.size() + 32);
    message += '\'';
    message += field;
    message += "' is not a valid integer value";
    throw EConvertError(message);
}

// The value of a hexadecimal or decimal digit, or -1 for any other byte.
int DigitValue(char ch, int base) {
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (base == 16 && ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    if (base == 16 && ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    return -1;
}

// Blanks, an optional sign, an optional hexadecimal prefix ("$", "x", "X", "0x", "0X"), then at
// least one digit and nothing else. A NUL ends the text. Any other text throws EConvertError
// naming the text up to the NUL, as does a value outside the signed 32-bit range.
std::int32_t ParseInteger(std::string_view text) {
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    int base = 10;
    if (pos < text.size() && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X')) {
        base = 16;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == '0' &&
               (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    if (pos == text.size()) {
        RejectField(text);
    }
    // The magnitude may reach 2^31 only for a negative value.
    const std::int64_t limit =
        std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0);
    std::int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = DigitValue(text[pos], base);
        if (digit < 0) {
            RejectField(text);
        }
        magnitude = magnitude * base + digit;
        if (magnitude > limit) {
            RejectField(text);
        }
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// Up to two characters of the text from the offset; empty past its end.
std::string_view FieldAt(std::string_view text, std::size_t offset) {
    return offset < text.size() ? text.substr(offset, FieldLength) : std::string_view{};
}

void AppendTwoDigits(std::string& message, int value) {
    const std::string digits = std::to_string(value);
    if (digits.size() < FieldLength) {
        message += '0';
    }
    message += digits;
}

}  // namespace

std::string EncodeMove(int column, int row) {
    std::string message;
    message.reserve(2 * FieldLength);
    AppendTwoDigits(message, column);
    AppendTwoDigits(message, row);
    return message;
}

Move DecodeMove(std::string_view text) {
    const std::int32_t column = ParseInteger(FieldAt(text, 0));
    const std::int32_t row = ParseInteger(FieldAt(text, FieldLength));
    return Move{column, row};
}

bool IsRejectionWord(std::string_view text) {
    return text == RejectionWord;
}
