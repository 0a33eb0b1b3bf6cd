#pragma once
// The checks a freshly read image goes through before the program adopts it.
// The dialog and the command line show the same messages in the same order.

#include "image/PackedDib.h"
#include "image/Palette.h"

#include <optional>
#include <string>
#include <vector>

namespace hw {

enum class MessageIcon { None, Information, Exclamation, Question };

struct UserMessage {
    std::string text;
    MessageIcon icon = MessageIcon::None;
    friend bool operator==(const UserMessage&, const UserMessage&) = default;
};

inline constexpr const char* kMsgTooLarge = "Bitmap is too large";
inline constexpr const char* kMsgCannotLoad = "Cannot load Bitmap";
inline constexpr const char* kMsgMust8Bit = "Bitmap must be 8-bit.";

struct LoadedImage {
    PackedDib dib;   // rows bottom-up, positive height
    Palette palette; // ColourCount entries
};

struct LoadOutcome {
    std::optional<LoadedImage> image;  // set when the image is adopted
    std::vector<UserMessage> messages; // in the order they are shown
};

// read: what ReadBmpFile returned (nullopt when the read failed).
LoadOutcome CheckLoadedImage(std::optional<PackedDib> read);

} // namespace hw
