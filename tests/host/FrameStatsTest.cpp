/*
 * Feeds hand-made frame times to FrameStats and searches the text of its report for exact lines. A
 * record starts with the frame number, the wall-clock logic and drawing times and the scenes
 * loading; CPU times, the scenes shown and the slowest drawing may follow. The last test instead
 * brackets real world steps with Begin and End and reads the stored records back. The expected
 * strings include padding and decimals, so a change to the report's layout breaks these tests as
 * surely as a change to its arithmetic.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "host/inkstory/FrameStats.h"

namespace Host {
namespace {

TEST(FrameStatsTest, ReportsTheDistributionOfLogicAndDrawingAndTheWorstFrames) {
    FrameStats stats;
    // 100 frames: logic 0.01..1.00 ms, drawing 2 ms, but three heavy frames.
    for (int i = 1; i <= 100; ++i) stats.Add({static_cast<uint64_t>(i), i / 100.0, 2.0, ""});
    // The heavy frames total 41, 31 and 17.5 ms. Only one has logic over 16.7 ms and two have
    // drawing over it, so the three counts in the report must differ: 1, 2 and 3.
    stats.Add({101, 40.0, 1.0, "Hub_0_0"});
    stats.Add({102, 1.0, 30.0, "Hub_0_0, Minigame"});
    stats.Add({103, 0.5, 17.0, ""});
    const std::string report = stats.Report();
    EXPECT_NE(report.find("over 103 frames"), std::string::npos) << report;
    // Nearest rank: the 52nd of 103 sorted logic times is 0.51 ms (0.5 is there twice).
    EXPECT_NE(report.find("logic     p50   0.510 ms  p99   1.000 ms  max   40.000 ms  over 16.7 ms: 1"),
              std::string::npos) << report;
    // The 99th percentile is rank 102 (0.99 x 103 = 101.97, rounded up). The sorted drawing times
    // end in 17 and 30, so it is 17.
    EXPECT_NE(report.find("rendering p50   2.000 ms  p99  17.000 ms  max   30.000 ms  over 16.7 ms: 2"),
              std::string::npos) << report;
    EXPECT_NE(report.find("over 16.7 ms: 3\n"), std::string::npos) << report;
    const size_t first = report.find("frame 101: 41.000 ms (logic 40.000, rendering 1.000), loading Hub_0_0");
    const size_t second = report.find("frame 102: 31.000 ms (logic 1.000, rendering 30.000), loading Hub_0_0, Minigame");
    const size_t third = report.find("frame 103: 17.500 ms (logic 0.500, rendering 17.000), no scene loading");
    // A missing line gives npos, the largest size_t, which would pass as a later position; so
    // presence is asserted before order.
    ASSERT_NE(first, std::string::npos) << report;
    ASSERT_NE(second, std::string::npos) << report;
    ASSERT_NE(third, std::string::npos) << report;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
}

// On a busy machine a frame can wait long on the wall clock and cost little on the CPU one:
// the second part of the report ranks the frames by what they cost.
TEST(FrameStatsTest, ReportsTheCpuClockApartFromTheWallClock) {
    FrameStats stats;
    for (int i = 1; i <= 10; ++i) stats.Add({static_cast<uint64_t>(i), 1.0, 1.0, "", 0.5, 0.5});
    // Frame 11 takes 61 ms on the wall but 3 ms of CPU, frame 12 takes 25 and 23, so the two
    // clocks must rank them in opposite orders.
    stats.Add({11, 1.0, 60.0, "", 1.0, 2.0});     // waited for the machine
    stats.Add({12, 20.0, 5.0, "Hub_0_0", 19.0, 4.0});  // a real cost
    const std::string report = stats.Report();
    const size_t cpu = report.find("On the main thread's CPU clock");
    ASSERT_NE(cpu, std::string::npos) << report;
    // Cutting the report at the CPU heading keeps a row of one clock from satisfying a check meant
    // for the other.
    const std::string wall = report.substr(0, cpu), onCpu = report.substr(cpu);
    EXPECT_NE(wall.find("rendering p50   1.000 ms  p99  60.000 ms  max   60.000 ms  over 16.7 ms: 1"),
              std::string::npos) << report;
    // With 12 frames the 99th percentile rounds up to rank 12 (11.88), so it equals the maximum.
    EXPECT_NE(onCpu.find("rendering p50   0.500 ms  p99   4.000 ms  max    4.000 ms  over 16.7 ms: 0"),
              std::string::npos) << report;
    EXPECT_NE(onCpu.find("logic     p50   0.500 ms  p99  19.000 ms  max   19.000 ms  over 16.7 ms: 1"),
              std::string::npos) << report;
    EXPECT_LT(wall.find("frame 11: 61.000 ms"), wall.find("frame 12: 25.000 ms")) << report;
    const size_t first = onCpu.find("frame 12: 23.000 ms (logic 19.000, rendering 4.000), loading Hub_0_0");
    const size_t second = onCpu.find("frame 11: 3.000 ms (logic 1.000, rendering 2.000), no scene loading");
    ASSERT_NE(first, std::string::npos) << report;
    ASSERT_NE(second, std::string::npos) << report;
    EXPECT_LT(first, second);
}

// Slow drawing hides behind whole-frame rankings led by logic: each frame whose drawing alone
// is over budget is named with what it showed and its slowest drawing, costliest first.
TEST(FrameStatsTest, ListsEveryFrameWhoseDrawingIsOverBudget) {
    FrameStats stats;
    for (int i = 1; i <= 5; ++i) stats.Add({static_cast<uint64_t>(i), 1.0, 1.0, "", 1.0, 1.0, "Hub"});
    // Its 200 ms of logic must not bring it into the list, which goes by drawing alone.
    stats.Add({6, 200.0, 16.0, "", 200.0, 16.6, "Hub", "Tree", 9.0});   // just under
    stats.Add({7, 1.0, 20.0, "Hub", 1.0, 18.0, "Hub", "Backdrop", 15.25});
    stats.Add({8, 1.0, 40.0, "", 1.0, 30.5, "Hub, Minigame", "", 0});
    stats.Add({9, 1.0, 40.0, "", 1.0, 2.0, "Hub", "Tree", 39.0});  // waited, cost little
    const std::string report = stats.Report();
    const size_t list = report.find("Drawing frames over 16.7 ms on the CPU clock:\n");
    ASSERT_NE(list, std::string::npos) << report;
    // Frames 6 and 9 may still be named in the rankings above, so their absence is checked only
    // from this heading on.
    const std::string listed = report.substr(list);
    // The line break straight after the scenes shows that the loading and slowest parts are left
    // out when their names are empty; frame 7 has both.
    const size_t first = listed.find("frame 8: drawing 30.500 ms in Hub, Minigame\n");
    const size_t second = listed.find("frame 7: drawing 18.000 ms in Hub (loading Hub); slowest: Backdrop 15.250 ms\n");
    ASSERT_NE(first, std::string::npos) << report;
    ASSERT_NE(second, std::string::npos) << report;
    EXPECT_LT(first, second);
    EXPECT_EQ(listed.find("frame 6:"), std::string::npos) << report;
    EXPECT_EQ(listed.find("frame 9:"), std::string::npos) << report;

    // When no drawing is over budget, the heading goes too, not just the entries.
    FrameStats quiet;
    quiet.Add({1, 1.0, 1.0, "", 1.0, 16.0, "Hub"});
    EXPECT_EQ(quiet.Report().find("Drawing frames over"), std::string::npos);
}

// CPU drawing runs from 18 to 62 ms, all over budget, while the wall time stays at 20, so only the
// CPU clock can order the list. The forty costliest are frames 45 down to 6 (17 + 6 = 23 ms),
// which leaves five to count.
TEST(FrameStatsTest, ListsAtMostFortyDrawingFramesAndCountsTheRest) {
    FrameStats stats;
    for (int i = 1; i <= 45; ++i)
        stats.Add({static_cast<uint64_t>(i), 1.0, 20.0, "", 1.0, 17.0 + i, "Hub"});
    const std::string report = stats.Report();
    EXPECT_NE(report.find("frame 45: drawing 62.000 ms"), std::string::npos) << report;
    EXPECT_NE(report.find("frame 6: drawing 23.000 ms"), std::string::npos) << report;
    EXPECT_EQ(report.find("frame 5: drawing"), std::string::npos) << report;
    EXPECT_NE(report.find("    and 5 more\n"), std::string::npos) << report;
}

TEST(FrameStatsTest, NamesTheScenesThatLoadedInAFrame) {
    Engine::World world;
    FrameStats stats;
    // Begin comes before the scene is created and End after the step, so the new scene falls
    // inside the first frame. The second pair adds no scene and must report none loading.
    stats.Begin(world);
    world.CreateScene("Arrived");
    world.Step();
    stats.End(world);
    stats.Begin(world);
    world.Step();
    stats.End(world);
    ASSERT_EQ(stats.frames().size(), 2u);
    EXPECT_EQ(stats.frames()[0].loading, "Arrived");
    EXPECT_EQ(stats.frames()[1].loading, "");
    EXPECT_EQ(stats.frames()[1].frame, 2u);
    // The shown scenes include one the test did not create, and Arrived stays listed after its
    // loading frame.
    EXPECT_EQ(stats.frames()[1].scenes, "Untitled, Arrived");
    EXPECT_TRUE(stats.Report().find("frame 0") == std::string::npos);
}

}  // namespace
}  // namespace Host
