#pragma once
// File names inside the program are UTF-8 strings (the command line, the
// dialog's boxes and every message use them). The system names files its own
// way: bytes on POSIX, UTF-16 on Windows. These functions are the one place
// where a name crosses between the two; SystemPathPosix.cpp and
// SystemPathWin32.cpp hold the two sides, and the build takes one of them.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace hw {

// The system's path for a UTF-8 name. On POSIX the bytes are taken as they are.
std::filesystem::path PathFromUtf8(std::string_view name);

// The UTF-8 text of a path, for messages. On Windows a name that is no valid
// UTF-16 (a lone surrogate) shows U+FFFD in its place.
std::string Utf8FromPath(const std::filesystem::path& path);

// An open file, closed when it goes.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// std::fopen for a path of the system's own kind; on failure null, with errno
// telling why.
UniqueFile OpenFile(const std::filesystem::path& path, const char* mode);

// Opens a regular file for reading, binary. Whatever else the path names is
// refused at once, without blocking (a FIFO without a writer, a socket, a
// device): FileError NotAFile, and AccessDenied for a folder. Other failures
// throw FileError with the system's cause. Names in the errors are UTF-8.
UniqueFile OpenRegularFileToRead(const std::filesystem::path& path);

} // namespace hw
