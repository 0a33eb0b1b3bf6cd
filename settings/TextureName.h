#pragma once
// What a texture name may be: it stands unquoted in every face line of the
// map, so it must be one word that no map parser can take for something else.

#include "settings/OptionLimits.h"

#include <cstddef>
#include <string_view>

namespace hw {

// Why name cannot stand in a face line ("is empty", "holds a blank or a
// control character", "holds a double quote or one of { } ( )", "starts like
// a comment (//, ; or #)"), or nullptr when it can. The length is not judged
// here.
const char* TextureNameProblem(std::string_view name);

} // namespace hw
