// Interrupting the real command-line exporter in the middle of a big map:
// the previous map stays as it was and no temporary file is left.

#include "tests/export/ExportTestUtil.h"
#include "tests/support/BmpBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#if defined(__unix__)
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace hw {
namespace {

#if defined(__unix__)
TEST(CliInterrupt, TerminatedExportKeepsTheOldMapAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    const auto bmpPath = dir / "big.bmp";
    const auto mapPath = dir / "terrain.map";
    test::Bmp8 bmp;
    bmp.rows = test::MakeRows(513, 513, [](std::uint32_t x, std::uint32_t y) {
        return static_cast<std::uint8_t>((x * 7 + y * 3) & 0xFF);
    });
    bmp.palette = test::GreyPalette();
    ASSERT_TRUE(test::WriteFileBytes(bmpPath, test::MakeBmp(bmp)));
    const std::string oldMap = "the map from yesterday\r\n";
    test::WriteText(mapPath, oldMap);

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const std::string out = mapPath.string(), in = bmpPath.string();
        execl(HW_CLI_PATH, HW_CLI_PATH, "--force", "-o", out.c_str(), in.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }

    // Wait until the export is under way (its temporary file stands beside
    // the map), then stop it as a shell's kill would.
    bool started = false;
    for (int i = 0; i < 20000 && !started; ++i) {
        started = test::Names(dir.Path()).size() > 2;
        if (!started)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(started) << "the export never started";
    ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of stopping";
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(test::ReadText(mapPath), oldMap);
    EXPECT_EQ(test::Names(dir.Path()), (std::set<std::string>{"big.bmp", "terrain.map"}));
}
#endif

} // namespace
} // namespace hw
