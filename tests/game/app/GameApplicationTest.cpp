#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/app/GameApplication.h"

using Korvane::GameApplication;

namespace {

TEST(GameApplicationTest, FreshObjectHasItsDefaults) {
    Engine::World world;
    auto* app = Engine::GameObject::Create("App")->AddComponent<GameApplication>();
    EXPECT_FALSE(app->IsDebugMode());
    EXPECT_EQ(app->PushNotificationMinLevel, 10);
    EXPECT_EQ(app->RateMinLevel, 5);
    EXPECT_TRUE(app->DisableNativeAds);
    EXPECT_FALSE(app->IsSkipEndLevelAds());
    EXPECT_EQ(GameApplication::Instance(), app);
}

TEST(GameApplicationTest, EmptyDebugCodeReadsEmpty) {
    Engine::World world;
    auto* app = Engine::GameObject::Create("App")->AddComponent<GameApplication>();
    app->SetDebugCode("");
    EXPECT_EQ(app->GetDebugCode(), "");
    app->SetDebugCode("..--");
    EXPECT_EQ(app->GetDebugCode(), "..--");
}

TEST(GameApplicationTest, DebugModeIsOffWithoutAnApplicationObject) {
    Engine::World world;
    EXPECT_FALSE(GameApplication::DebugModeOn());
}

}  // namespace
