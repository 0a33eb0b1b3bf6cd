#pragma once
// Scratch folders and files for the tests that write files: a folder removed
// with everything in it, whole files read and written, a file size limit
// that acts as a full disk, and checks run as an unprivileged user.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <random>
#else
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace hw::test {

// A scratch folder, removed with everything in it.
class TempDir {
  public:
    TempDir() {
#ifdef _WIN32
        // No mkdtemp: a random name, made exclusively (create_directory says
        // false when the folder was there already).
        std::random_device random;
        for (int attempt = 0; m_path.empty(); ++attempt) {
            const std::filesystem::path candidate =
                std::filesystem::temp_directory_path() /
                ("hw-export-" + std::to_string(random()) + std::to_string(random()));
            if (std::filesystem::create_directory(candidate))
                m_path = candidate;
            else if (attempt == 100)
                throw std::runtime_error("no scratch folder");
        }
#else
        std::string pattern =
            (std::filesystem::temp_directory_path() / "hw-export-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
#endif
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::all, ec);
        for (const auto& e : std::filesystem::recursive_directory_iterator(m_path, ec))
            if (e.is_directory(ec))
                std::filesystem::permissions(e.path(), std::filesystem::perms::all, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const {
        return m_path;
    }
    std::filesystem::path operator/(const std::string& name) const {
        return m_path / name;
    }

  private:
    std::filesystem::path m_path;
};

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The names in a folder, to see that nothing was left behind.
inline std::set<std::string> Names(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

#ifndef _WIN32
// Files written by this process stop growing at limit bytes, as on a full
// disk: the write that would pass it fails (EFBIG) instead of killing us.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = m_old;
        lim.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

// Runs check in a child process as an unprivileged user (when we are root,
// permissions would not stop us). check returns an empty string when it holds,
// else what went wrong.
inline std::string AsUnprivilegedUser(const std::function<std::string()>& check) {
    const pid_t pid = ::fork();
    if (pid < 0)
        return "fork failed";
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        const std::string problem = check();
        if (!problem.empty())
            std::fprintf(stderr, "%s\n", problem.c_str());
        ::_exit(problem.empty() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status))
        return "child ended abnormally";
    if (WEXITSTATUS(status) == 3)
        return "could not drop privileges";
    return WEXITSTATUS(status) == 0 ? "" : "check failed in child (see its stderr)";
}
#endif

// The tests that need what only POSIX has (a file size limit, other users,
// symbolic links, devices, signals) are left out of the Windows run: this is
// their first line there, and the reason shows in the run's output.
#ifdef _WIN32
#define HW_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "POSIX only: " << (reason)
#else
#define HW_SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif

} // namespace hw::test
