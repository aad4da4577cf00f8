// Events tracked while the game is killed at random moments: every event that counted as
// queued reaches the backend, and none is kept twice.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "tests/game/korvane/SdkFixture.h"
#include "tests/support/ChildProcess.h"

namespace {

using TestSupport::RunChild;

std::vector<std::string> Queued(const std::string& output) { return TestSupport::Reported(output, "Q "); }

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
