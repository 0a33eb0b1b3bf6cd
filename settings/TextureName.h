#pragma once
// What a texture name may be: it stands unquoted in every face line of the
// map, so it must be one word that no map parser can take for something else.

#include <cstddef>
#include <string_view>

namespace hw {

// The boxes' limit, and the longest name taken from the settings store.
inline constexpr std::size_t kMaxTextureNameLength = 255;

// Why name cannot stand in a face line ("is empty", "holds a blank or a
// control character", "holds a double quote or one of { } ( )", "starts like
// a comment (//, ; or #)"), or nullptr when it can. The length is not judged
// here.
const char* TextureNameProblem(std::string_view name);

} // namespace hw
