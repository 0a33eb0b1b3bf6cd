// File names cross between the program's UTF-8 strings and the system's paths
// without losing a character, whatever script they are in.

#include "ImageTestUtil.h"

#include "image/FileError.h"
#include "image/SystemPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace hw::test {
namespace {

// Takes each name through PathFromUtf8 and back, then uses the same names for real files in a
// temporary directory. An fs::path built from char8_t text is the reference, since the standard
// reads that as UTF-8 whatever the system's narrow encoding is. Utf8 copies the bytes unchanged
// into the char strings that the tested functions take.
std::string Utf8(std::u8string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

const std::u8string_view kNames[] = {
    u8"terrain.map",    u8"with spaces and (brackets).bmp", u8"Höhenkarte ß.bmp", u8"карта.bmp",
    u8"山の地図.bmp",
    u8"emoji 🏔.bmp", // outside the Basic Multilingual Plane: a surrogate pair in UTF-16
};

TEST(SystemPath, NamesGoBothWaysUnchanged) {
    for (const std::u8string_view name : kNames) {
        SCOPED_TRACE(Utf8(name));
        const fs::path path = PathFromUtf8(Utf8(name));
        EXPECT_EQ(path, fs::path(name));
        EXPECT_EQ(Utf8FromPath(path), Utf8(name));
    }
    EXPECT_EQ(PathFromUtf8(""), fs::path());
    EXPECT_EQ(Utf8FromPath(fs::path()), "");
}

TEST(SystemPath, FilesOfEveryNameAreOpenedAndNamedInMessages) {
    const fs::path dir = fs::temp_directory_path() / fs::path(u8"hw_system_path_ü");
    fs::create_directories(dir);
    for (const std::u8string_view name : kNames) {
        SCOPED_TRACE(Utf8(name));
        const std::string utf8 = Utf8((dir / fs::path(name)).u8string());
        {
            // The braces close the stream, which writes the two bytes out before the file is
            // opened again below.
            std::ofstream out(dir / fs::path(name), std::ios::binary);
            out << "BM";
        }
        {
            const UniqueFile file = OpenFile(PathFromUtf8(utf8), "rb");
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(std::fgetc(file.get()), 'B');
        }
        // Removed first so that opening the same name has to fail, and the error must then give
        // back the exact UTF-8 name.
        fs::remove(dir / fs::path(name));

        try {
            FileByteSource source(PathFromUtf8(utf8));
            ADD_FAILURE() << "opened a removed file";
        } catch (const FileError& e) {
            EXPECT_EQ(e.Cause(), FileErrorCause::FileNotFound);
            EXPECT_EQ(e.FileName(), utf8);
        }
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace hw::test
