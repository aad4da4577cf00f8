// Initial animator parameters: set by name and kind when the component is created, a wrong
// name logged by the animator and skipped, the rest still set.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/util/AnimatorParametersOnStart.h"

namespace {

TEST(AnimatorParametersOnStartTest, SetsEveryKindOnTheSameObjectsAnimator) {
    Engine::World world;
    std::vector<std::string> errors;
    // Declares one parameter of each kind. "Missing" is left out on purpose, so setting it has to
    // fail.
    auto controller = Engine::AnimatorController::FromJson(Engine::Json::parse(R"({"parameters": [
        {"name": "Enter", "type": "trigger"}, {"name": "Lives", "type": "int"}, {"name": "Pace", "type": "float"},
        {"name": "Happy", "type": "bool"}], "layers": [{"states": [{"name": "Idle"}]}]})"),
                                                           "test.controller.json", errors);
    ASSERT_TRUE(controller);
    Engine::LogCapture log;
    auto* g = Engine::GameObject::Create("Inky");
    // Inactive while it is being built, so that the start component wakes only after the
    // controller and the list are in place.
    g->SetActive(false);
    auto* animator = g->AddComponent<Engine::Animator>();
    animator->controller = controller;
    auto* start = g->AddComponent<Utility::AnimatorParametersOnStart>();
    using Utility::ParameterType;
    // Each entry holds a name, a kind, then an integer, a float and a bool value, so earlier
    // values are padded with 0 to reach a later one. "Missing" stands before "Happy" to show that
    // a failed entry does not end the loop.
    start->initialParameters = {{"Enter", ParameterType::trigger}, {"Lives", ParameterType::integer, 3},
                                {"Pace", ParameterType::floatant, 0, 1.5f}, {"Missing", ParameterType::boolean, 0, 0, true},
                                {"Happy", ParameterType::boolean, 0, 0, true}};
    // The values are checked with no world step in between, so they must be set during activation
    // itself.
    g->SetActive(true);
    EXPECT_TRUE(animator->IsTriggerSet("Enter"));
    EXPECT_EQ(animator->GetInteger("Lives"), 3);
    EXPECT_FLOAT_EQ(animator->GetFloat("Pace"), 1.5f);
    EXPECT_TRUE(animator->GetBool("Happy"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::warning, "SetBool(\"Missing\") ignored"));

    // This object is active from the start, so the warning already comes while the component is
    // being added.
    auto* lone = Engine::GameObject::Create("Lone")->AddComponent<Utility::AnimatorParametersOnStart>();
    (void)lone;
    EXPECT_TRUE(log.Contains(Engine::LogLevel::warning, "AnimatorParametersOnStart on 'Lone': the object has no Animator"));
}

}  // namespace
