#include "image/FileIdentity.h"

#include "base/WindowsApi.h"

#include <io.h>

namespace hw {

// The volume's serial number and the file's index on it name one file
// whatever path (or hard link) reaches it.
std::optional<FileIdentity> IdentityOfSystemHandle(void* handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

std::optional<FileIdentity> IdentityOfDescriptor(int fd) {
    return IdentityOfSystemHandle(reinterpret_cast<void*>(::_get_osfhandle(fd)));
}

} // namespace hw
