#pragma once
// Opening a height map of any format the program reads. The format is told by
// the file's first bytes, never by its name: PNG by its signature, a binary
// greymap by "P5" and a white space; everything else goes to the BMP reader,
// which keeps its own checks and messages.

#include "base/UserMessage.h"
#include "image/BmpReader.h"
#include "image/FileError.h"
#include "image/FileIdentity.h"
#include "image/ImageBuilder.h"
#include "image/LoadChecks.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hw {

enum class HeightMapFormat { Bmp, Png, Pgm };

HeightMapFormat SniffHeightMap(std::span<const std::uint8_t> head);

// True when this build reads PNG files (the PNG library is an option of the build).
bool PngSupported();

// Reads and checks the file as the load command does, with the same messages
// in the same order: for a BMP file exactly what ReadBmpFile and
// CheckLoadedImage give. FileError from the source passes through.
LoadOutcome LoadHeightMap(IByteSource& file, const ReadLimits& limits = {});

// The same from bytes in memory (for the fuzz targets and tests).
LoadOutcome LoadHeightMap(std::span<const std::uint8_t> bytes, const ReadLimits& limits = {});

// The load command's messages for a file that cannot be opened ("Can't open
// file:" and its name) and for a read that broke off (the standard text for
// its cause), naming the file as the user gave it.
UserMessage CannotOpenMessage(const std::string& shownName);
UserMessage ReadFailedMessage(FileErrorCause cause, const std::string& shownName);

// What the load command came to, for the dialog and the command line alike.
enum class HeightMapLoadStatus {
    NotOpened,  // the file could not be opened: "Can't open file:" and its name
    ReadFailed, // the read broke off: the standard text for its cause
    Checked,    // read through: the checks' messages, and the image if adopted
};

struct HeightMapLoad {
    HeightMapLoadStatus status = HeightMapLoadStatus::NotOpened;
    std::optional<LoadedImage> image;     // set when the image is adopted
    std::vector<UserMessage> messages;    // in the order they are shown
    std::optional<FileIdentity> identity; // of the file read, when Checked
};

// Opens, reads and checks the file as the load command does, and closes it
// again before returning. shownName is the file's name as the user gave it,
// for the messages; opened, if given, is called once the file is open and
// before it is read (the dialog's wait starts there). Only a file that was
// read through comes back Checked; the other two leave whatever image the
// caller holds as it was.
HeightMapLoad LoadHeightMapFile(const std::filesystem::path& path, const std::string& shownName,
                                const std::function<void()>& opened = {},
                                const ReadLimits& limits = {});

} // namespace hw
