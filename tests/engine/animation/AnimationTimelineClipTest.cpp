// Animation clips played by a timeline: the pose at the clip's local time while inside, the
// last pose kept after it, looping clips wrapping, and curves whose target is missing.
// Frames last 0.25 s so every time is exact.
#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/AnimationTimelineClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/timeline/PlayableDirector.h"
#include "tests/engine/animation/AnimationTestSupport.h"

using namespace Engine;
using AnimationTest::Puppet;

namespace {

// Plays animation clips through a PlayableDirector and checks what they leave on a small object
// tree. SetUp builds a panel with a Puppet and a child, and binds the panel under the track's
// name; Use writes an animation file and gives the director a one-track timeline that refers to
// it; GlowEachFrame plays that timeline and samples the puppet. Use therefore comes before
// GlowEachFrame, and a test that runs several timelines resets the shared puppet and child itself.
class AnimationTimelineClipTest : public EngineTest::TempAssetsTest {
protected:
    World world{WorldOptions{true, 0.25}};
    GameObject* panel = nullptr;
    Puppet* puppet = nullptr;
    GameObject* child = nullptr;
    PlayableDirector* director = nullptr;

    void SetUp() override {
        TempAssetsTest::SetUp();
        panel = GameObject::Create("Panel");
        puppet = panel->AddComponent<Puppet>();
        child = GameObject::Create("Spark", &panel->transform());
        GameObject* cut = GameObject::Create("Cutscene");
        // The director is set up while its object is inactive, so playOnAwake is already false and
        // the binding in place when the object becomes active. Time 0 is then fixed by the Play
        // call in GlowEachFrame.
        cut->SetActive(false);
        director = cut->AddComponent<PlayableDirector>();
        director->playOnAwake = false;
        director->wrapMode = DirectorWrapMode::none;
        director->SetGenericBinding("Panel", panel);
        cut->SetActive(true);
    }

    // One "animation" clip of `duration` s at `start` on a track bound to the panel.
    // Loaded assets are kept by path, so each animation text gets a file of its own.
    void Use(const std::string& animation, double start, double duration, double length) {
        std::string file = "animations/a" + std::to_string(files_++) + ".anim.json";
        WriteText(file, animation);
        std::string text = R"({"duration": )" + std::to_string(length) +
                           R"(, "tracks": [{"name": "Panel", "kind": "animation", "clips": [{"kind": "animation", "start": )" +
                           std::to_string(start) + R"(, "duration": )" + std::to_string(duration) +
                           R"(, "data": {"clip": ")" + file + R"("}}]}]})";
        std::string error;
        director->asset = TimelineAsset::FromJson(Json::parse(text), "t.json", error);
        ASSERT_TRUE(director->asset) << error;
    }

    // Plays, then samples glow after each step. The first step evaluates time 0, so entry i
    // belongs to i * 0.25 s: four frames end at 0.75 s, not at 1 s.
    std::vector<float> GlowEachFrame(int frames) {
        std::vector<float> out;
        director->Play();
        for (int i = 0; i < frames; ++i) {
            world.Step();
            out.push_back(puppet->glow);
        }
        return out;
    }

private:
    int files_ = 0;
};

TEST_F(AnimationTimelineClipTest, FollowsTheClipsLocalTimeAndKeepsTheLastPoseAfterIt) {
    // The clip covers 0.5 to 1.5 s of a 2.5 s timeline. Ten frames reach 2.25 s, so the last
    // samples lie after the clip but before the timeline's own end.
    Use(R"({"length": 1, "curves": [
            {"component": "Puppet", "property": "glow", "keys": [[0, 0], [1, 8]]},
            {"path": "Spark", "component": "Transform", "property": "position.x", "keys": [[0, 0], [1, 4]]},
            {"path": "Spark", "component": "GameObject", "property": "active", "keys": [[0, false], [0.5, true]]}]})",
        0.5, 1.0, 2.5);
    puppet->glow = -1;  // untouched until the clip begins
    std::vector<float> glow = GlowEachFrame(10);
    // Times 0, 0.25 are before the clip; 0.5 .. 1.25 inside; from 1.5 on the end pose stays.
    EXPECT_EQ(glow, (std::vector<float>{-1, -1, 0, 2, 4, 6, 8, 8, 8, 8}));
    EXPECT_FLOAT_EQ(child->transform().localPosition().x, 4);
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(AnimationTimelineClipTest, PosesAtTheMomentsOfTheClip) {
    struct Case {
        const char* what;
        const char* animation;
        double clipDuration;
        int frames;  // evaluations from the start of the play, the first at time 0
        float glow;
        bool sparkActive;
    };
    // In the looping case the fourth frame is at 0.75 s, which wraps to 0.25 s in a 0.5 s
    // animation: half way up the ramp to 8, so 4. In the stepped case the second frame falls
    // exactly on the key at 0.25 s, which already applies.
    const Case cases[] = {
        {"half way through a ramp", R"({"length": 1, "curves": [{"component": "Puppet", "property": "glow", "keys": [[0, 0], [1, 8]]}]})", 1.0, 3, 4, true},
        {"a clip longer than its animation holds the animation's end",
         R"({"length": 0.5, "curves": [{"component": "Puppet", "property": "glow", "keys": [[0, 0], [0.5, 8]]}]})", 2.0, 4, 8, true},
        {"a looping animation wraps", R"({"length": 0.5, "loop": true, "curves": [{"component": "Puppet", "property": "glow", "keys": [[0, 0], [0.5, 8]]}]})",
         2.0, 4, 4, true},
        {"a stepped key switches the child off",
         R"({"length": 1, "curves": [{"component": "Puppet", "property": "glow", "keys": [[0, 1]]},
             {"path": "Spark", "component": "GameObject", "property": "active", "keys": [[0, true], [0.25, false]]}]})",
         1.0, 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one puppet. Each expected glow differs from 0, so a pose that was not
        // applied shows up, and Spark starts active so that an earlier case cannot decide the
        // result.
        puppet->glow = 0;
        child->SetActive(true);
        director->Stop();
        Use(c.animation, 0, c.clipDuration, 3);
        GlowEachFrame(c.frames);
        EXPECT_FLOAT_EQ(puppet->glow, c.glow);
        EXPECT_EQ(child->activeSelf(), c.sparkActive);
    }
}

TEST_F(AnimationTimelineClipTest, ACurveWithoutItsTargetIsIgnoredWithOneWarningAndTheRestStillPlays) {
    Use(R"({"length": 1, "curves": [
            {"path": "Nowhere", "component": "Transform", "property": "scale", "keys": [[0, [1, 1, 1]], [1, [2, 2, 2]]]},
            {"component": "Puppet", "property": "glow", "keys": [[0, 0], [1, 8]]}]})",
        0, 1, 2);
    LogCapture log;
    std::vector<float> glow = GlowEachFrame(4);
    EXPECT_EQ(glow.back(), 6);
    int warnings = 0;
    for (const LogRecord& r : log.Records()) {
        // The fixture is new for each test, so files_ starts at 0 and this test's only clip is a0.
        // Four frames are evaluated, yet the missing target may be reported just once.
        if (r.level == LogLevel::warning && r.text.find("animations/a0.anim.json") != std::string::npos) ++warnings;
    }
    EXPECT_EQ(warnings, 1) << log.Dump();
}

}  // namespace
