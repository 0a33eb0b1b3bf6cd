#pragma once
// Whole numbers as the user types them, the one rule for the dialog's number
// boxes and the command line's options: decimal digits, with blanks around
// them allowed. Leading zeros are still decimal ("010" is ten); a sign, a base
// prefix ("0x10"), a fraction ("4.0"), an exponent ("1e1") or anything after
// the digits is no whole number.

#include <cstdint>
#include <optional>
#include <string_view>

namespace hw {

// nullopt for text that is no whole number or does not fit 32 bits.
std::optional<std::uint32_t> ParseWholeNumber(std::string_view text);

} // namespace hw
