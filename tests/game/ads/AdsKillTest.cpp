// The game killed while ads show, at random moments: no revenue total and no level that counted
// as stored is lost, whatever the ad was doing.
#include <gtest/gtest.h>

#include <random>

#include "tests/game/korvane/SdkFixture.h"
#include "tests/support/ChildProcess.h"

namespace {

class AdsKillTest : public KorvaneTest::SdkTest {};

// Ten times over, a child playing ads is killed and a second child reports what the store holds.
// All share one data folder, so totals and levels grow from run to run.
TEST_F(AdsKillTest, KillsMidAdLoseNoRevenueAndNoProgress) {
    std::mt19937 random(2024);
    double printedTotal = 0;
    int printedLevels = 0;
    int impressions = 0;
    for (int k = 0; k < 10; ++k) {
        // The fixed seed gives the same build the same series of kill delays. The report child
        // below gets -1 and ends by itself.
        auto out = TestSupport::RunChild({ADS_KILL_CHILD, data.string(), "run"},
                                         std::uniform_int_distribution<int>(50, 600)(random));
        for (auto& t : TestSupport::Reported(out, "T ")) {
            double total = std::stod(t);
            EXPECT_GE(total, printedTotal) << "a run started below the total an earlier run had stored";
            printedTotal = total;
            ++impressions;
        }
        for (auto& l : TestSupport::Reported(out, "L ")) printedLevels = std::max(printedLevels, std::stoi(l));
        auto report = TestSupport::RunChild({ADS_KILL_CHILD, data.string(), "report"}, -1);
        auto stored = TestSupport::Reported(report, "T ");
        auto levels = TestSupport::Reported(report, "L ");
        ASSERT_EQ(stored.size(), 1u) << report;
        ASSERT_EQ(levels.size(), 1u) << report;
        // At least, not equal: a kill can fall between storing a value and printing it, which
        // leaves the store ahead of the output.
        EXPECT_GE(std::stod(stored[0]), printedTotal) << "revenue counted before the kill was lost (kill " << k << ")";
        EXPECT_GE(std::stoi(levels[0]), printedLevels) << "a level counted before the kill was lost (kill " << k << ")";
    }
    // Without these two minimums the loop could pass on children that never printed anything.
    EXPECT_GT(impressions, 10) << "the children were killed before showing ads";
    EXPECT_GT(printedLevels, 5);
}

}  // namespace
