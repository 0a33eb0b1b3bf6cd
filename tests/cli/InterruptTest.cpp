// Interrupting the real command-line exporter in the middle of a big map:
// the previous map stays as it was and no temporary file is left.

#include "tests/support/BmpBuilder.h"
#include "tests/support/ScratchFiles.h"
#include "tests/support/Waiting.h"
#include "tests/terrain/TerrainTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

#if defined(__unix__)
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace hw {
namespace {

#if defined(__unix__)
// The file the export writes into, as the child's open descriptors show it:
// a temporary with a name, or one without ("#123 (deleted)" under Linux).
std::string TemporaryBeingWritten(pid_t child, const std::filesystem::path& dir) {
    std::error_code ec;
    const std::filesystem::path fds = "/proc/" + std::to_string(child) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, ec)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (ec || target.rfind(dir.string() + "/", 0) != 0)
            continue;
        const std::string name = target.substr(dir.string().size() + 1);
        if (name != "big.bmp" && name != "terrain.map")
            return name;
    }
    return {};
}

struct StopCase {
    int signal;
    int status; // exit status, or -1: killed by the signal itself
};

class CliInterrupt : public testing::TestWithParam<StopCase> {};

// Stopped in the middle of writing a big map, as a shell's kill, Ctrl-C or a
// closed terminal would: the old map stays, no temporary file is left, and
// the status is 128 + the signal. Not even a kill that cannot be caught leaves
// a temporary behind where the system makes unnamed files.
TEST_P(CliInterrupt, StoppedExportKeepsTheOldMapAndLeavesNoTemporaryFile) {
    const StopCase c = GetParam();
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

    // Wait until the export is under way (it has its temporary file open),
    // then stop it.
    std::string temporary;
    hw::test::WaitUntil([&] {
        temporary = TemporaryBeingWritten(child, dir.Path());
        return !temporary.empty();
    });
    kill(child, c.signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(temporary.empty()) << "the export never started";
    if (c.status < 0) {
        ASSERT_TRUE(WIFSIGNALED(status));
        if (temporary.find("(deleted)") == std::string::npos)
            GTEST_SKIP() << "this file system names its temporary files";
    } else {
        ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of stopping";
        EXPECT_EQ(WEXITSTATUS(status), c.status);
    }
    EXPECT_EQ(test::ReadText(mapPath), oldMap);
    EXPECT_EQ(test::Names(dir.Path()), (std::set<std::string>{"big.bmp", "terrain.map"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, CliInterrupt,
                         testing::Values(StopCase{SIGTERM, 143}, StopCase{SIGINT, 130},
                                         StopCase{SIGHUP, 129}, StopCase{SIGKILL, -1}),
                         [](const testing::TestParamInfo<StopCase>& info) {
                             return "Signal" + std::to_string(info.param.signal);
                         });
#endif

} // namespace
} // namespace hw
