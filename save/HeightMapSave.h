#pragma once
// Saving edited heights as a 16-bit grey PNG, through the same atomic save as
// the map: the file is written beside the target and replaces it only once
// it is all on the disk, so a failure leaves the old file as it was.

#include "base/UserMessage.h"
#include "image/FileIdentity.h"
#include "image/PackedDib.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hw {

inline constexpr const char* kMsgCantSaveHeightMap = "Can't save the height map";
// Asked before the file the heights were loaded from is replaced; %1 is its name.
inline constexpr const char* kMsgReplaceLoadedHeightMap =
    "%1 is the height map that was loaded. Replace it with the edited heights?";

enum class HeightMapSaveStatus {
    Saved,    // the file holds the heights
    Declined, // the question about the loaded file was answered no
    Failed,   // nothing was written over the target; see messages
};

struct HeightMapSaveResult {
    HeightMapSaveStatus status = HeightMapSaveStatus::Failed;
    std::vector<UserMessage> messages;    // to show, in this order
    std::optional<FileIdentity> identity; // of the file written, where the system tells
};

// Writes the image's 16-bit heights (it must have them for every pixel) to
// file, a UTF-8 name. When file is the one whose identity is loaded (under
// whatever name), confirm is asked first and the save goes on only on true.
HeightMapSaveResult SaveHeightMap(const std::string& file, const PackedDib& image,
                                  const std::optional<FileIdentity>& loaded,
                                  const std::function<bool()>& confirm);

} // namespace hw
