/*
 * Asks fstat for the device and inode of an open descriptor, and gives no identity when that
 * fails.
 */
#include "image/FileIdentity.h"

#include <sys/stat.h>

namespace hw {

std::optional<FileIdentity> IdentityOfDescriptor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

} // namespace hw
