#pragma once
// The checks a freshly read image goes through before the program adopts it.
// The dialog and the command line show the same messages in the same order.

#include "base/UserMessage.h"
#include "image/PackedDib.h"
#include "image/Palette.h"

#include <optional>
#include <string>
#include <vector>

namespace hw {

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

// read: what ReadBmpFile returned (nullopt when the read failed). In this order:
// - nothing read: "Cannot load Bitmap";
// - a width above 0x7FFFFFFF (a negative biWidth) or a height of 0x80000000: "Bitmap is too
//   large", "Cannot load Bitmap". Any other negative biHeight marks top-down rows;
// - not 8 bits per pixel, or a colour count of 0: "Bitmap must be 8-bit.", "Cannot load Bitmap";
// - width or height 0, compressed rows, a colour table or width x height padded rows that do
//   not fit in the block: "Cannot load Bitmap".
// An adopted image has its rows bottom-up (top-down rows are flipped in the block and the
// height made positive), its rows within the block, and ColourCount palette entries, which
// may be more than 256.
LoadOutcome CheckLoadedImage(std::optional<PackedDib> read);

// The same checks, with the same messages, for a block that holds the headers
// and the colour table alone while the rows stay in the file: available is
// how many bytes of the block's layout the file holds (its length less the
// 14-byte file header) and rowsAt where the rows start in that layout.
// Nothing is flipped: the head keeps its height field as the file has it, and
// HasTopDownRows tells how its rows are stored.
LoadOutcome CheckImageHeaders(PackedDib head, std::uint64_t available, std::uint64_t rowsAt);
bool HasTopDownRows(DibView dib);

} // namespace hw
