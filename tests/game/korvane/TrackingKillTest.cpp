// Events tracked while the game is killed at random moments: every event that counted as
// queued reaches the backend, and none is kept twice.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "tests/game/korvane/SdkFixture.h"

extern char** environ;

namespace {

// Runs the child; kills it `killAfterMs` after its first report (so a slow start on a busy
// machine still gets to queue something), or lets it finish when negative. Returns what it
// printed.
std::string RunChild(const std::vector<std::string>& args, int killAfterMs) {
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

// Names printed as queued; a line cut by the kill is not a whole report and does not count.
std::vector<std::string> Queued(const std::string& output) {
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = output.substr(start, end - start);
        if (line.rfind("Q ", 0) == 0) names.push_back(line.substr(2));
    }
    return names;
}

class TrackingKillTest : public KorvaneTest::BackendTest {
protected:
    void KillRepeatedly(int kills) {
        std::mt19937 random(12345);
        std::set<std::string> queued;
        std::string url = backend->BaseUrl();
        for (int k = 0; k < kills; ++k) {
            auto out = RunChild({TRACKING_KILL_CHILD, data.string(), url, "k" + std::to_string(k), "200"},
                                std::uniform_int_distribution<int>(0, 200)(random));
            for (auto& n : Queued(out)) queued.insert(n);
        }
        // A last run that is left to send everything that is still queued.
        auto out = RunChild({TRACKING_KILL_CHILD, data.string(), url, "final", "0"}, -1);
        ASSERT_NE(out.find("DONE"), std::string::npos) << out;
        ASSERT_GT(queued.size(), static_cast<size_t>(kills)) << "the children were killed before queuing anything";

        // What the backend kept: one row per event id, each with its name.
        std::map<std::string, int> kept;
        auto bodies = backend->Bodies("tracking");
        std::set<std::string> ids;
        for (auto& id : backend->EventIds()) ids.insert(id);
        std::map<std::string, std::set<std::string>> idsByName;
        for (auto& body : bodies) {
            auto message = Engine::Json::parse(body, nullptr, false);
            if (!message.is_object()) continue;
            for (auto& e : message["subMessages"]) idsByName[e["eventName"]].insert(e["eventId"]);
        }
        for (auto& name : queued) {
            ASSERT_TRUE(idsByName.count(name)) << name << " was queued but never reached the backend";
            EXPECT_EQ(idsByName[name].size(), 1u) << name << " was sent under two ids: it would count twice";
            for (auto& id : idsByName[name]) EXPECT_TRUE(ids.count(id)) << name;
        }
        EXPECT_EQ(ids.size(), backend->EventIds().size());
        std::printf("kills %d, events queued %zu, kept %zu, arrivals %d\n", kills, queued.size(), ids.size(),
                    backend->EventReceipts());
    }
};

TEST_F(TrackingKillTest, AFewKillsLoseNothingAndCountNothingTwice) { KillRepeatedly(12); }

TEST_F(TrackingKillTest, DISABLED_TwoHundredKillsLoseNothingAndCountNothingTwice) { KillRepeatedly(200); }

}  // namespace
