#include "rules/move_message.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

struct KnownMove {
    int column;
    int row;
    const char* message;
};

class KnownMessage : public testing::TestWithParam<KnownMove> {};

// Two digits each, leading zero below 10, column first.
TEST_P(KnownMessage, EncodesColumnFirstWithLeadingZeros) {
    const KnownMove& known = GetParam();
    EXPECT_EQ(EncodeMove(known.column, known.row), known.message);
}

TEST_P(KnownMessage, DecodesBackToColumnAndRow) {
    const KnownMove& known = GetParam();
    const Move move = DecodeMove(known.message);
    EXPECT_EQ(move.column, known.column);
    EXPECT_EQ(move.row, known.row);
}

INSTANTIATE_TEST_SUITE_P(Moves, KnownMessage,
                         testing::Values(KnownMove{3, 12, "0312"}, KnownMove{19, 1, "1901"},
                                         KnownMove{1, 1, "0101"}, KnownMove{10, 9, "1009"},
                                         KnownMove{19, 19, "1919"}),
                         [](const auto& info) { return std::string(info.param.message); });

TEST(EncodeMove, EveryMoveIsFourDigitsThatDecodeToTheSameMove) {
    for (int column = 1; column <= 19; ++column) {
        for (int row = 1; row <= 19; ++row) {
            const std::string message = EncodeMove(column, row);
            ASSERT_EQ(message.size(), 4u) << message;
            for (char ch : message) {
                ASSERT_TRUE(ch >= '0' && ch <= '9') << message;
            }
            const Move move = DecodeMove(message);
            ASSERT_EQ(move.column, column) << message;
            ASSERT_EQ(move.row, row) << message;
        }
    }
}

struct Decoded {
    const char* name;
    std::string_view text;
    std::int32_t column;
    std::int32_t row;
};

void PrintTo(const Decoded& decoded, std::ostream* out) {
    *out << decoded.name;
}

class DecodeAccepts : public testing::TestWithParam<Decoded> {};

TEST_P(DecodeAccepts, GivesTheFieldValuesUnchecked) {
    const Decoded& decoded = GetParam();
    const Move move = DecodeMove(decoded.text);
    EXPECT_EQ(move.column, decoded.column);
    EXPECT_EQ(move.row, decoded.row);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, DecodeAccepts, testing::Values(
    Decoded{"TwoMessagesReadTogether", "03121901", 3, 12},
    Decoded{"ThreeCharacters", "031", 3, 1},
    Decoded{"LeadingBlanks", " 3 5", 3, 5},
    Decoded{"DollarHex", "$A$B", 10, 11},
    Decoded{"LowerCaseHex", "$f$a", 15, 10},
    Decoded{"LetterXHex", "x1X2", 1, 2},
    Decoded{"LetterXLowerCaseDigit", "xfXF", 15, 15},
    Decoded{"MinusSign", "-1-1", -1, -1},
    Decoded{"PlusSign", "+1+2", 1, 2},
    Decoded{"MinusZero", "-0+0", 0, 0},
    Decoded{"Zeros", "0000", 0, 0},
    Decoded{"PastTheBoard", "2020", 20, 20},
    Decoded{"LargestFields", "9999", 99, 99},
    Decoded{"NulEndsColumnField", "1\0" "12"sv, 1, 12},
    Decoded{"NulEndsRowField", "127\0"sv, 12, 7}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct Refused {
    const char* name;
    std::string_view text;
    const char* message;
};

void PrintTo(const Refused& refused, std::ostream* out) {
    *out << refused.name;
}

class DecodeRefuses : public testing::TestWithParam<Refused> {};

TEST_P(DecodeRefuses, NamesTheFirstBadField) {
    const Refused& refused = GetParam();
    try {
        const Move move = DecodeMove(refused.text);
        FAIL() << "decoded as " << move.column << "," << move.row;
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), refused.message);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, DecodeRefuses, testing::Values(
    Refused{"EmptyText", "", "'' is not a valid integer value"},
    Refused{"EmptyRowField", "03", "'' is not a valid integer value"},
    Refused{"RejectionWordNamesColumnField", "ERROR", "'ER' is not a valid integer value"},
    Refused{"ColumnBeforeRow", "ERRO", "'ER' is not a valid integer value"},
    Refused{"DigitThenBlank", "3 12", "'3 ' is not a valid integer value"},
    Refused{"DigitThenLetter", "0A12", "'0A' is not a valid integer value"},
    Refused{"BadRowField", "12A3", "'A3' is not a valid integer value"},
    Refused{"ZeroXPrefixAlone", "0x", "'0x' is not a valid integer value"},
    Refused{"ZeroXPrefixBeforeRow", "0X12", "'0X' is not a valid integer value"},
    Refused{"DollarAlone", "$", "'$' is not a valid integer value"},
    Refused{"LetterXThenNonHex", "xg12", "'xg' is not a valid integer value"},
    Refused{"MinusAlone", "-", "'-' is not a valid integer value"},
    Refused{"MinusAloneInRow", "12-", "'-' is not a valid integer value"},
    Refused{"TwoSigns", "+-12", "'+-' is not a valid integer value"},
    Refused{"BlankAlone", " ", "' ' is not a valid integer value"},
    Refused{"TwoBlanks", "  12", "'  ' is not a valid integer value"},
    Refused{"BlankInRow", "12 ", "' ' is not a valid integer value"},
    Refused{"SignThenBlank", "- 12", "'- ' is not a valid integer value"},
    Refused{"TabIsNoBlank", "\t1", "'\t1' is not a valid integer value"},
    Refused{"NonAsciiByte", "\xff" "1", "'\xff" "1' is not a valid integer value"},
    Refused{"NulFirstHidesTheRest", "\0" "1" "12"sv, "'' is not a valid integer value"},
    Refused{"NulAfterBlank", " \0" "12"sv, "' ' is not a valid integer value"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct WordCase {
    const char* name;
    std::string_view text;
    bool isRejection;
};

void PrintTo(const WordCase& word, std::ostream* out) {
    *out << word.name;
}

class RejectionWordCompare : public testing::TestWithParam<WordCase> {};

// Exactly the five upper-case bytes and nothing around them: no trimming, no case folding.
TEST_P(RejectionWordCompare, MatchesOnlyTheExactWord) {
    EXPECT_EQ(IsRejectionWord(GetParam().text), GetParam().isRejection);
}

INSTANTIATE_TEST_SUITE_P(Texts, RejectionWordCompare,
                         testing::Values(WordCase{"Exact", "ERROR", true},
                                         WordCase{"LowerCase", "error", false},
                                         WordCase{"MixedCase", "Error", false},
                                         WordCase{"WithLineFeed", "ERROR\n", false},
                                         WordCase{"WithCarriageReturnLineFeed", "ERROR\r\n", false},
                                         WordCase{"WithFurtherLetter", "ERRORS", false},
                                         WordCase{"FollowedByMove", "ERROR0312", false},
                                         WordCase{"LeadingBlank", " ERROR", false},
                                         WordCase{"WithTrailingNul", "ERROR\0"sv, false},
                                         WordCase{"Prefix", "ERRO", false},
                                         WordCase{"Empty", "", false},
                                         WordCase{"Move", "0312", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
