#pragma once
// Shared fixtures of the platform tests: a private temporary folder per test, and running a
// piece of code in a child process (to kill it, drop privileges or limit it).
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine::Testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "inkstory-platform-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // A test may have taken permissions away; give them back so the folder can go.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

inline std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Spit(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Names in `folder`, sorted, to see what a write left behind.
inline std::vector<std::string> Listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct ChildOutcome {
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
    std::string message;  // what the child reported; empty when it had nothing to say
};

// Runs `body` in a forked child. The child reports by returning a message (empty = success);
// it may also end itself with a signal or _exit before returning. GoogleTest assertions do not
// cross the fork, so children check by hand and describe what went wrong. `beforeStart` runs in
// the parent after the fork and before the child starts: whatever it opens (an SQLite file, say)
// is not inherited by the child, which would be unsafe.
inline ChildOutcome RunInChild(const std::function<std::string()>& body,
                               const std::function<void()>& beforeStart = {}) {
    int report[2];
    int start[2];
    if (pipe(report) != 0 || pipe(start) != 0) return {false, -1, 0, "pipe failed"};
    pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        close(start[1]);
        char go;
        if (read(start[0], &go, 1) != 1) _exit(2);
        std::string message = body();
        ssize_t ignored = write(report[1], message.data(), message.size());
        (void)ignored;
        _exit(message.empty() ? 0 : 1);
    }
    close(report[1]);
    close(start[0]);
    if (beforeStart) beforeStart();
    ssize_t sent = write(start[1], "g", 1);
    (void)sent;
    close(start[1]);
    ChildOutcome outcome;
    char buffer[512];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;)
        outcome.message.append(buffer, got);
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.exited = WIFEXITED(status);
    if (outcome.exited) outcome.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

// Lets other users into `folder` to read, but not to create or remove anything.
inline void OpenForReading(const std::filesystem::path& folder) {
    using std::filesystem::perms;
    std::filesystem::permissions(folder, perms::owner_all | perms::group_read | perms::group_exec |
                                             perms::others_read | perms::others_exec);
}

// For children that must be refused by file permissions: root ignores them, so a child
// running as root becomes an unprivileged user first. Returns an error text or "".
inline std::string DropPrivileges() {
    if (geteuid() != 0) return {};
    const uid_t NOBODY = 65534;
    if (setgroups(0, nullptr) != 0 || setresgid(NOBODY, NOBODY, NOBODY) != 0 ||
        setresuid(NOBODY, NOBODY, NOBODY) != 0) {
        return "cannot drop root privileges";
    }
    return {};
}

}  // namespace Engine::Testing
