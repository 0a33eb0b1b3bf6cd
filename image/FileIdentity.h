#pragma once
// Which file a path names, whatever its spelling: the device and the inode (or
// what stands for them), so that the map being written can be told apart from
// the height map it is made from.

#include <cstdint>
#include <optional>

namespace hw {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of an open descriptor; nullopt where the system gives none.
std::optional<FileIdentity> IdentityOfDescriptor(int fd);
#ifdef _WIN32
// The same for a Windows file handle (a HANDLE).
std::optional<FileIdentity> IdentityOfSystemHandle(void* handle);
#endif

} // namespace hw
