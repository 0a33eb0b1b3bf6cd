// The one rule by which the dialog's boxes and the command line read numbers.

#include "settings/WholeNumber.h"

#include <gtest/gtest.h>

namespace hw {
namespace {

TEST(WholeNumber, DecimalDigitsWithBlanksAroundAndNothingElse) {
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        {"0", 0u},
        {"10", 10u},
        {"010", 10u}, // leading zeros stay decimal
        {"0008", 8u},
        {" 4\t", 4u},
        {"4294967295", 4294967295u},
        {"4294967296", std::nullopt}, // past 32 bits
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"0x10", std::nullopt},
        {"+4", std::nullopt},
        {"-4", std::nullopt},
        {"4.0", std::nullopt},
        {"1e1", std::nullopt},
        {"4 4", std::nullopt},
        {"12abc", std::nullopt},
        {"\xd9\xa4", std::nullopt}, // a digit of another script
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseWholeNumber(text), value);
    }
}

} // namespace
} // namespace hw
