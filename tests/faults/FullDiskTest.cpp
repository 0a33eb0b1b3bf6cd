// Exporting a map and saving edited heights onto a real file system that runs
// out of space or is read-only. Needs the right to mount a small tmpfs (root
// on Linux); skipped elsewhere.

#include "image/ImageBuilder.h"
#include "save/ExportRun.h"
#include "save/HeightMapSave.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/MemoryByteSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#if defined(__linux__)
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Runs real exports and height map saves inside a 256 KB tmpfs, so the writes meet genuine
// out-of-space and read-only errors. The fixture mounts a fresh file system before a test body and
// unmounts it afterwards; where it cannot mount one, the body is skipped. The test bodies put an
// old file at the target, save an image made in memory over it, then check the status, the message
// and that the old bytes survived.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Goes through the BMP reader and the load checks, so the export gets an image as a loaded file
// would give it. Values wrap at 256: at size 129 the last corner is 128 + 128 = 256, stored as 0.
hw::LoadedImage RampImage(std::uint32_t size) {
    hw::test::Bmp8 bmp;
    for (std::uint32_t y = 0; y < size; ++y) {
        std::vector<std::uint8_t> row(size);
        for (std::uint32_t x = 0; x < size; ++x)
            row[x] = static_cast<std::uint8_t>((x + y) & 0xFF);
        bmp.rows.push_back(row);
    }
    for (int i = 0; i < 256; ++i) {
        auto v = static_cast<std::uint8_t>(i);
        bmp.palette.push_back({v, v, v, 0});
    }
    const auto bytes = hw::test::MakeBmp(bmp);
    hw::test::MemoryByteSource source(bytes);
    auto outcome = hw::CheckLoadedImage(hw::ReadBmpFile(source));
    // A refused image leaves the optional empty; throwing here fails the test before it is
    // dereferenced.
    if (!outcome.image)
        throw std::runtime_error("test image refused");
    return std::move(*outcome.image);
}

class FullDisk : public ::testing::Test {
  protected:
    fs::path m_dir;
    // Set only once the mount has succeeded, because TearDown also runs after a skipped SetUp.
    bool m_bMounted = false;

    void SetUp() override {
#if defined(__linux__)
        if (geteuid() != 0)
            GTEST_SKIP() << "mounting a small file system needs root";
        // A writable array, since mkdtemp puts the real name over the X's in place.
        char pattern[] = "/tmp/hw-full-XXXXXX";
        if (!mkdtemp(pattern))
            GTEST_SKIP() << "no temporary folder";
        m_dir = pattern;
        if (mount("tmpfs", pattern, "tmpfs", 0, "size=256k") != 0) {
            fs::remove(m_dir);
            GTEST_SKIP() << "cannot mount a tmpfs here";
        }
        m_bMounted = true;
#else
        GTEST_SKIP() << "Linux only";
#endif
    }
    void TearDown() override {
#if defined(__linux__)
        // Unmounting comes first: the files go with the tmpfs, and only the empty mount point is
        // left to remove.
        if (m_bMounted)
            umount(m_dir.c_str());
        if (!m_dir.empty())
            fs::remove_all(m_dir);
#endif
    }
};

TEST_F(FullDisk, FailedExportReportsDiskFullAndKeepsThePreviousMap) {
    const fs::path target = m_dir / "terrain.map";
    const std::string previous = "// the map from yesterday\r\n{\r\n}\r\n";
    // The unnamed stream closes at the end of the statement, so the old map is fully written
    // before the export starts.
    std::ofstream(target, std::ios::binary) << previous;

    // A 129 x 129 map at grid size 1 is some 17 MB of text: far more than fits.
    const hw::LoadedImage image = RampImage(129);
    const hw::ExportResult result =
        hw::RunExport(target.string(), &image, {}, hw::DefaultSettings());

    EXPECT_EQ(result.status, hw::ExportStatus::Failed);
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0].text, "Disk full while accessing " + target.string() + ".");
    EXPECT_EQ(Slurp(target), previous);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_dir))
        ++files;
    EXPECT_EQ(files, 1u) << "a temporary file was left behind";

    // Once there is room again the same run succeeds.
    const hw::LoadedImage small = RampImage(9);
    // 8 x 8 cells instead of 128 x 128 make about 1/256 of the text, some 66 KB, which fits if the
    // failed run gave its space back.
    const hw::ExportResult again =
        hw::RunExport(target.string(), &small, {}, hw::DefaultSettings());
    EXPECT_EQ(again.status, hw::ExportStatus::Written);
    EXPECT_NE(Slurp(target), previous);
}

} // namespace

namespace {

TEST_F(FullDisk, HeightMapThatDoesNotFitKeepsTheOldFile) {
    const fs::path target = m_dir / "heights.png";
    const std::string previous = "the heights from yesterday";
    std::ofstream(target, std::ios::binary) << previous;

    // Noise does not compress: 600 x 600 16-bit heights are some 700 KB.
    hw::ImageBuilder builder(600, 600, hw::PixelKind::Grey16);
    std::vector<std::uint16_t> row(600);
    std::uint32_t seed = 1;
    for (std::uint32_t y = 0; y < 600; ++y) {
        for (auto& v : row) {
            // The fixed seed gives the same noise on each run, and the unsigned product wraps
            // modulo 2^32.
            seed = seed * 1103515245u + 12345u;
            // Drops the low eight bits, which repeat quickly in such a generator. The first seed,
            // 1103527590, gives 50814.
            v = static_cast<std::uint16_t>(seed >> 8);
        }
        builder.SetHeightRow(y, row.data());
    }
    const hw::LoadedImage image = builder.Finish();
    const hw::HeightMapSaveResult result =
        hw::SaveHeightMap(target.string(), image.dib, std::nullopt, {});

    EXPECT_EQ(result.status, hw::HeightMapSaveStatus::Failed);
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0].text,
              "Can't save the height map:\nDisk full while accessing " + target.string() + ".");
    EXPECT_EQ(Slurp(target), previous);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_dir))
        ++files;
    EXPECT_EQ(files, 1u) << "a temporary file was left behind";
}

} // namespace

namespace {

TEST_F(FullDisk, HeightMapOnAReadOnlyDiskKeepsTheOldFile) {
#if defined(__linux__)
    const fs::path target = m_dir / "heights.png";
    const std::string previous = "the heights from yesterday";
    std::ofstream(target, std::ios::binary) << previous;
    // The remount keeps the contents, so the old file has to be written before this.
    if (mount("tmpfs", m_dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=256k") != 0)
        GTEST_SKIP() << "cannot make the tmpfs read-only";

    hw::ImageBuilder builder(4, 4, hw::PixelKind::Grey16);
    const std::uint16_t row[4] = {0, 100, 20000, 65535};
    for (std::uint32_t y = 0; y < 4; ++y)
        builder.SetHeightRow(y, row);
    const hw::LoadedImage image = builder.Finish();
    // Covers both replacing a file and creating one.
    for (const fs::path& file : {target, m_dir / "new.png"}) {
        SCOPED_TRACE(file.string());
        const hw::HeightMapSaveResult result =
            hw::SaveHeightMap(file.string(), image.dib, std::nullopt, {});
        EXPECT_EQ(result.status, hw::HeightMapSaveStatus::Failed);
        ASSERT_EQ(result.messages.size(), 1u);
        // Checks only the prefix; the system's reason after it may vary.
        EXPECT_EQ(result.messages[0].text.rfind("Can't save the height map:\n", 0), 0u)
            << result.messages[0].text;
    }
    EXPECT_EQ(Slurp(target), previous);
    EXPECT_FALSE(fs::exists(m_dir / "new.png"));
    mount("tmpfs", m_dir.c_str(), "tmpfs", MS_REMOUNT, "size=256k");
#endif
}

} // namespace
