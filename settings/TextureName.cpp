#include "settings/TextureName.h"

namespace hw {

const char* TextureNameProblem(std::string_view name) {
    if (name.empty()) {
        return "is empty";
    }
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above belong to characters beyond ASCII: taken as they are.
        if (byte <= 0x20 || byte == 0x7F) {
            return "holds a blank or a control character";
        }
        if (c == '"' || c == '{' || c == '}' || c == '(' || c == ')') {
            return "holds a double quote or one of { } ( )";
        }
    }
    if (name.starts_with("//") || name.front() == ';' || name.front() == '#') {
        return "starts like a comment (//, ; or #)";
    }
    return nullptr;
}

} // namespace hw
