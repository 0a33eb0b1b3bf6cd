// The real program stopped by a signal, as a logout, a kill or Ctrl-C in its
// terminal stops it: it ends by itself with 128 + the signal, having saved
// its settings.

#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#if defined(__linux__)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#if defined(__linux__)
// The program's handlers are in place before anything else it does; a socket
// shows that it is well under way.
bool Listening(pid_t child) {
    std::error_code ec;
    const std::filesystem::path fds = "/proc/" + std::to_string(child) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, ec)) {
        if (std::filesystem::read_symlink(entry.path(), ec).string().rfind("socket:", 0) == 0)
            return true;
    }
    return false;
}

class StopSignal : public testing::TestWithParam<int> {};

TEST_P(StopSignal, TheProgramSavesItsSettingsAndEnds) {
    const int signal = GetParam();
    QTemporaryDir config;
    const std::string home = config.path().toStdString();
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(HW_PROGRAM_PATH, HW_PROGRAM_PATH, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const bool listening = hw::test::WaitUntil([&] { return Listening(child); });
    // The dialog comes up just after the handlers; a signal before it is
    // shown is heard as well, when its loop starts.
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(listening) << "the program never came up";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of stopping";
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    std::ifstream in(std::filesystem::path(home) / "Pellmoor" / "Hillwright.conf");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("TextureFace="), std::string::npos) << text.str();
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Signal" + std::to_string(info.param);
                         });
#endif

} // namespace
