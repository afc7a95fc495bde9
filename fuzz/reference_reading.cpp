#include "fuzz/reference_reading.h"

namespace {

bool IsDecimalDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

std::optional<int> HexadecimalValue(char ch) {
    constexpr std::string_view lower = "0123456789abcdef";
    constexpr std::string_view upper = "0123456789ABCDEF";
    if (const auto at = lower.find(ch); at != std::string_view::npos) {
        return static_cast<int>(at);
    }
    if (const auto at = upper.find(ch); at != std::string_view::npos) {
        return static_cast<int>(at);
    }
    return std::nullopt;
}

// The field as far as a NUL, which ends it.
std::string_view BeforeNul(std::string_view field) {
    return field.substr(0, field.find('\0'));
}

// Appended piece by piece: GCC 12 warns falsely (-Wrestrict) of a literal joined with a string
// by operator+ in an optimized build.
std::string RejectionOf(std::string_view field) {
    std::string text(1, '\'');
    text += BeforeNul(field);
    text += "' is not a valid integer value";
    return text;
}

}  // namespace

std::optional<int> ReadField(std::string_view field) {
    field = BeforeNul(field);
    if (field.size() == 1) {
        if (IsDecimalDigit(field[0])) {
            return field[0] - '0';
        }
        return std::nullopt;
    }
    if (field.size() != 2) {
        return std::nullopt;
    }
    const char first = field[0];
    const char second = field[1];
    if (IsDecimalDigit(first) && IsDecimalDigit(second)) {
        return 10 * (first - '0') + (second - '0');
    }
    if ((first == ' ' || first == '+') && IsDecimalDigit(second)) {
        return second - '0';
    }
    if (first == '-' && IsDecimalDigit(second)) {
        return -(second - '0');
    }
    if (first == '$' || first == 'x' || first == 'X') {
        return HexadecimalValue(second);
    }
    return std::nullopt;
}

ReferenceDecoding ReadMoveMessage(std::string_view text) {
    const std::string_view columnField = text.substr(0, 2);
    const std::string_view rowField = text.size() > 2 ? text.substr(2, 2) : std::string_view{};
    const std::optional<int> column = ReadField(columnField);
    if (!column) {
        return {std::nullopt, RejectionOf(columnField)};
    }
    const std::optional<int> row = ReadField(rowField);
    if (!row) {
        return {std::nullopt, RejectionOf(rowField)};
    }
    return {Move{*column, *row}, {}};
}

bool IsExactlyRejectionWord(std::string_view text) {
    return text.size() == 5 && text[0] == 'E' && text[1] == 'R' && text[2] == 'R' &&
           text[3] == 'O' && text[4] == 'R';
}
