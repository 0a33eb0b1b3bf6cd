#include "image/SystemPath.h"

#include "image/FileError.h"

#include <cerrno>
#include <sys/stat.h>

#include "base/WindowsApi.h"

#include <climits>
#include <stdexcept>

// std::filesystem::path would convert a char string through the C runtime's
// ANSI code page, which cannot hold most names. Every conversion here goes
// through UTF-8 explicitly instead.

namespace hw {

namespace {

int Checked(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("file name too long");
    return static_cast<int>(size);
}

} // namespace

std::filesystem::path PathFromUtf8(std::string_view name) {
    if (name.empty())
        return {};
    const int length = Checked(name.size());
    // Bytes that are no UTF-8 become U+FFFD: such a name names no file the
    // user could have meant, and opening it then fails with "not found".
    const int wide = ::MultiByteToWideChar(CP_UTF8, 0, name.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, name.data(), length, out.data(), wide);
    return std::filesystem::path(std::move(out));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    if (wide.empty())
        return {};
    const int length = Checked(wide.size());
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, out.data(), size, nullptr, nullptr);
    return out;
}

UniqueFile OpenFile(const std::filesystem::path& path, const char* mode) {
    std::wstring wideMode;
    for (const char* c = mode; *c; ++c)
        wideMode.push_back(static_cast<wchar_t>(*c));
    return UniqueFile(::_wfopen(path.c_str(), wideMode.c_str()));
}

UniqueFile OpenRegularFileToRead(const std::filesystem::path& path) {
    errno = 0;
    UniqueFile file = OpenFile(path, "rb");
    if (!file) {
        const int err = errno;
        throw FileError(FileErrorCauseFromErrno(err), Utf8FromPath(path), err);
    }
    struct _stat64 st {};
    if (::_fstat64(::_fileno(file.get()), &st) == 0 && (st.st_mode & _S_IFMT) != _S_IFREG) {
        file.reset();
        if ((st.st_mode & _S_IFMT) == _S_IFDIR)
            throw FileError(FileErrorCause::AccessDenied, Utf8FromPath(path), EISDIR);
        throw FileError(FileErrorCause::NotAFile, Utf8FromPath(path), 0);
    }
    return file;
}

} // namespace hw
