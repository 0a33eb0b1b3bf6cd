#include "save/HeightMapSave.h"

#include "image/BmpReader.h"
#include "image/FileError.h"
#include "image/PngWriter.h"
#include "image/SystemPath.h"
#include "save/MapFile.h"

#include <new>
#include <stdexcept>

namespace hw {

namespace {

HeightMapSaveResult Failure(const std::string& detail) {
    HeightMapSaveResult result;
    result.status = HeightMapSaveStatus::Failed;
    std::string text = kMsgCantSaveHeightMap;
    if (!detail.empty()) {
        text += ":\n" + detail;
    }
    result.messages = {{text, MessageIcon::Exclamation}};
    return result;
}

} // namespace

HeightMapSaveResult SaveHeightMap(const std::string& file, const PackedDib& image,
                                  const std::optional<FileIdentity>& loaded,
                                  const std::function<bool()>& confirm) {
    const std::filesystem::path target = PathFromUtf8(file);
    try {
        AtomicMapFile out(target);
        // Written in place, a failure part way would leave the old file
        // damaged: a folder where no file may be created is refused.
        if (out.InPlace()) {
            return Failure(FileErrorMessage(FileErrorCause::AccessDenied, file));
        }
        if (loaded && out.Overwrites(*loaded) && !(confirm && confirm())) {
            HeightMapSaveResult declined;
            declined.status = HeightMapSaveStatus::Declined;
            return declined;
        }
        const std::vector<std::uint8_t> bytes = EncodeGrey16Png(image);
        out.Write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        out.Commit();
    } catch (const FileError& e) {
        return Failure(FileErrorMessage(e.Cause(), e.FileName()));
    } catch (const std::bad_alloc&) {
        return Failure("Out of memory.");
    } catch (const std::runtime_error& e) {
        return Failure(e.what());
    }
    HeightMapSaveResult saved;
    saved.status = HeightMapSaveStatus::Saved;
    try {
        saved.identity = FileByteSource(target).Identity();
    } catch (const FileError&) {
        // Saved, but no longer to be opened: nothing to tell it by.
    }
    return saved;
}

} // namespace hw
