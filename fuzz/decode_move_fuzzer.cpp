// Any bytes as the text of one message: DecodeMove and the rejection-word test must agree
// with the plain reading of the field rule, and nothing may crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/reference_reading.h"
#include "rules/move_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ReferenceDecoding expected = ReadMoveMessage(text);
    try {
        const Move move = DecodeMove(text);
        Require(expected.move.has_value(), "DecodeMove accepts only texts the field rule reads");
        Require(move.column == expected.move->column && move.row == expected.move->row,
                "DecodeMove gives the column and row the field rule reads");
    } catch (const EConvertError& error) {
        Require(!expected.move.has_value(), "DecodeMove reads every text the field rule reads");
        Require(error.what() == expected.error,
                "the conversion error names the first field that breaks the rule");
    }
    Require(IsRejectionWord(text) == IsExactlyRejectionWord(text),
            "only the exact five bytes ERROR are the rejection word");
    return 0;
}
