#pragma once
// Runs a child program and collects what it prints, for the tests that kill a game process at
// random moments: the child is killed `killAfterMs` after its first output (so a slow start on
// a busy machine still gets going), or left to finish when negative.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace TestSupport {

inline std::string RunChild(const std::vector<std::string>& args, int killAfterMs) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return {};
    }
    std::thread killer;
    std::atomic<bool> ended{false};
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, got);
        if (killAfterMs >= 0 && !killer.joinable()) {
            // The child is only reaped after the killer is joined, so the pid cannot be reused.
            killer = std::thread([pid, killAfterMs, &ended] {
                auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(killAfterMs);
                while (!ended && std::chrono::steady_clock::now() < until) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                if (!ended) kill(pid, SIGKILL);
            });
        }
    }
    close(out[0]);
    ended = true;
    if (killer.joinable()) killer.join();
    int status = 0;
    waitpid(pid, &status, 0);
    return text;
}

// The whole lines of a child's output that start with `prefix`, without it; a line cut by the
// kill is not a whole report and does not count.
inline std::vector<std::string> Reported(const std::string& output, const std::string& prefix) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = output.substr(start, end - start);
        if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    }
    return lines;
}

}  // namespace TestSupport
