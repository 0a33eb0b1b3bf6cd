// Ctrl-C on Windows, sent to the real command-line exporter's console in the
// middle of a big map: the previous map stays as it was, no temporary file is
// left, and the status is that of an interrupt (130). Without the program's
// own handler the system would end it on the spot, temporary file and all.

#include "tests/support/BmpBuilder.h"
#include "tests/support/ScratchFiles.h"
#include "tests/support/Waiting.h"
#include "tests/terrain/TerrainTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/WindowsApi.h"

namespace hw {
namespace {

namespace fs = std::filesystem;

std::wstring Quoted(const fs::path& path) {
    return L"\"" + path.native() + L"\"";
}

// A temporary file of the export beside the map, once it has made one.
bool HasTemporary(const fs::path& dir) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".tmp")
            return true;
    return false;
}

TEST(CliInterruptWin32, CtrlCStopsTheExportAndKeepsTheOldMap) {
    test::TempDir dir;
    const fs::path bmpPath = dir / "big.bmp";
    const fs::path mapPath = dir / "terrain.map";
    test::Bmp8 bmp;
    bmp.rows = test::MakeRows(513, 513, [](std::uint32_t x, std::uint32_t y) {
        return static_cast<std::uint8_t>((x * 7 + y * 3) & 0xFF);
    });
    bmp.palette = test::GreyPalette();
    ASSERT_TRUE(test::WriteFileBytes(bmpPath, test::MakeBmp(bmp)));
    const std::string oldMap = "the map from yesterday\r\n";
    test::WriteText(mapPath, oldMap);

    std::wstring command =
        Quoted(fs::path(HW_CLI_PATH)) + L" --force -o " + Quoted(mapPath) + L" " + Quoted(bmpPath);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    // The child gets a console of its own; this program joins it to send the
    // event there, and ignores the event itself.
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                                 CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &child));

    const bool started = hw::test::WaitUntil([&] { return HasTemporary(dir.Path()); });
    ::FreeConsole();
    BOOL sent = ::AttachConsole(child.dwProcessId);
    DWORD sendError = sent ? 0 : ::GetLastError();
    if (sent) {
        ::SetConsoleCtrlHandler(nullptr, TRUE);
        sent = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        sendError = sent ? 0 : ::GetLastError();
    }
    const DWORD waited = ::WaitForSingleObject(child.hProcess, 60000);
    DWORD status = 0;
    ::GetExitCodeProcess(child.hProcess, &status);
    if (waited != WAIT_OBJECT_0)
        ::TerminateProcess(child.hProcess, 1);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);

    ASSERT_TRUE(started) << "the export never made its temporary file";
    ASSERT_TRUE(sent) << "GenerateConsoleCtrlEvent failed: " << sendError;
    ASSERT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_EQ(status, 130u);
    EXPECT_EQ(test::ReadText(mapPath), oldMap);
    EXPECT_EQ(test::Names(dir.Path()), (std::set<std::string>{"big.bmp", "terrain.map"}));
}

} // namespace
} // namespace hw
