// Two worlds alive at once (a test beside the game, an editor view) share nothing that belongs
// to a world: bindings, singletons, where new objects go, which world is current.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/di/DiContainer.h"
#include "engine/scene/AssetLibrary.h"

using namespace Engine;

namespace {

// An empty type is enough here, because the test compares nothing but the address that the
// container gives back.
struct Service {};
// An asset that a world may change at run time, as a texture drawn into.
struct Canvas {
    int strokes = 0;
};
// The initializer runs before main, so the loader is registered before a test asks for a Canvas.
// It ignores the path and the error, so a load that reaches it gives a new Canvas with 0 strokes.
[[maybe_unused]] const bool canvasLoader = RegisterAssetLoader<Canvas>(
    "canvas", [](const std::string&, std::string&) { return std::make_shared<Canvas>(); });
struct Music : SingletonPersistent<Music> {};

// Makes an object from inside its world's frame, with no parent or scene given.
struct Spawner : Component {
    // Set on the first Update and then kept, so later frames add no more objects.
    GameObject* made = nullptr;
    Music* seen = nullptr;
    void Update() override {
        if (!made) made = GameObject::Create("Spawned");
        seen = Music::Instance();
    }
};

TEST(TwoWorldsTest, EachWorldKeepsItsBindingsSingletonsAndObjects) {
    World a;
    Spawner* spawner = GameObject::Create("Spawner")->AddComponent<Spawner>();
    Music* musicA = GameObject::Create("MusicA")->AddComponent<Music>();
    Service service;
    StaticContext::Container(a).Bind(&service);

    World b;  // now the current one
    Music* musicB = GameObject::Create("MusicB")->AddComponent<Music>();
    EXPECT_EQ(Music::Instance(), musicB) << "b's own singleton, not refused because a has one";
    EXPECT_FALSE(musicA->gameObject().isDestroying());
    // Container() without an argument follows the current world, now b, so a's binding is not
    // found. The next line names a and finds it.
    EXPECT_EQ(StaticContext::Container().TryResolve<Service>(), nullptr);
    EXPECT_EQ(StaticContext::Container(a).TryResolve<Service>(), &service);

    // b is current when this step starts. Spawner names no world, so its object and its singleton
    // come out as a's only if the step makes a current for its own frame.
    a.Step();
    ASSERT_NE(spawner->made, nullptr);
    EXPECT_EQ(&spawner->made->world(), &a) << "made during a's frame, so it is a's";
    EXPECT_EQ(spawner->seen, musicA);
    EXPECT_EQ(World::Current(), &b) << "a's frame gives the current world back";

    a.MakeCurrent();
    EXPECT_EQ(Music::Instance(), musicA);
    b.MakeCurrent();
}

TEST(TwoWorldsTest, EachWorldLoadsItsOwnCopyOfAnAsset) {
    std::string error;
    World a;
    auto inA = AssetLibrary::Instance().Load(typeid(Canvas), "drawings/board", error);
    EXPECT_EQ(AssetLibrary::Instance().Load(typeid(Canvas), "drawings/board", error), inA) << "once per path";
    // The mark that tells the copies apart: a canvas shared between the worlds would show 3
    // strokes in b.
    static_cast<Canvas*>(inA.get())->strokes = 3;
    World b;
    auto inB = AssetLibrary::Instance().Load(typeid(Canvas), "drawings/board", error);
    ASSERT_NE(inB, nullptr) << error;
    EXPECT_NE(inB, inA);
    EXPECT_EQ(static_cast<Canvas*>(inB.get())->strokes, 0) << "a's drawing is not b's";
    EXPECT_EQ(AssetLibrary::Instance().PathOf(inB.get()), "drawings/board");
}

// An asset that holds another, as a material its texture.
struct Frame {
    // Holding the picture here keeps it in use for as long as the frame itself is alive.
    std::shared_ptr<void> picture;
};
[[maybe_unused]] const bool frameLoader = RegisterAssetLoader<Frame>("frame", [](const std::string& path, std::string& error) {
    auto frame = std::make_shared<Frame>();
    // A load inside a load. The picture's path comes from the frame's, so "frames/kept" also loads
    // "frames/kept.picture".
    frame->picture = AssetLibrary::Instance().Load(typeid(Canvas), path + ".picture", error);
    return frame;
});

TEST(TwoWorldsTest, UnusedAssetsOfAWorldAreForgottenAndHeldOnesKept) {
    std::string error;
    World world;
    auto& library = AssetLibrary::Instance();
    auto held = library.Load(typeid(Canvas), "drawings/held", error);
    static_cast<Canvas*>(held.get())->strokes = 5;
    library.Load(typeid(Canvas), "drawings/dropped", error);
    auto frame = library.Load(typeid(Frame), "frames/kept", error);
    library.Load(typeid(Frame), "frames/gone", error);  // and, through it, its picture

    // The three are drawings/dropped, frames/gone and frames/gone.picture. That last one is free
    // only after its frame has gone, so one call has to follow the chain.
    EXPECT_EQ(library.UnloadUnused(), 3u);
    EXPECT_EQ(library.Load(typeid(Canvas), "drawings/held", error), held) << "still in use: the same one";
    EXPECT_EQ(library.PathOf(static_cast<Frame*>(frame.get())->picture.get()), "frames/kept.picture");
    auto again = library.Load(typeid(Canvas), "drawings/dropped", error);
    EXPECT_EQ(static_cast<Canvas*>(again.get())->strokes, 0) << "read afresh";
    // Without this reset the test would still hold the canvas and the next count would be 0.
    again.reset();
    EXPECT_EQ(library.UnloadUnused(), 1u);
}

TEST(TwoWorldsTest, EndingWorldsInAnyOrderNeverLeavesTheCurrentOneDangling) {
    auto first = std::make_unique<World>();
    auto second = std::make_unique<World>();
    first.reset();
    EXPECT_EQ(World::Current(), second.get());
    second.reset();
    EXPECT_EQ(World::Current(), nullptr);

    auto third = std::make_unique<World>();
    auto fourth = std::make_unique<World>();
    // Makes the older world current, so that ending it has to fall back to the one still alive.
    third->MakeCurrent();
    third.reset();
    EXPECT_EQ(World::Current(), fourth.get());
}

}  // namespace
