/*
 * Tests small scene helpers, each in a world of its own: a loader that puts a slot's saved drawing
 * on a material, components that follow, face or spin, a relay that runs calls wired in scene
 * data, and a singleton's duplicate message. The loader tests share a fixture with a temporary
 * data folder, a preference store and a texture manager, which must exist before a loader is
 * injected with them. Most checks read a transform or a material after stepping the world, because
 * the components do their work in frames.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/DiContainer.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneLoader.h"
#include "game/story/TexturesManager.h"
#include "game/util/SceneUtilities.h"
#include "game/korvane/Singletons.h"
#include "game/util/TextureLoader.h"
#include "tests/engine/platform/PlatformTestSupport.h"
#include "tests/support/Construction.h"

using namespace Utility;
using Data::TextureSlots;
using Engine::Vec3;

namespace {

// Compares each axis on its own, so a failure names the axis, and the label tells which stage of
// the test it belongs to.
void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Tests pick different sides, so the width alone tells which drawing a material shows; the default
// picture is 4 wide.
std::shared_ptr<Engine::Texture> Drawing(int side) {
    return std::make_shared<Engine::Texture>(
        Engine::Picture::Create(side, side, Engine::PictureFormat::rgba32, Engine::Color::White()));
}

// A later HUB scene showing the dog the player drew earlier, with the manager that outlives it.
class TextureLoaderTest : public ::testing::Test {
protected:
    Engine::Testing::TempFolder temp;
    std::filesystem::path dir = temp.Path();
    // Declared before the world and so destroyed after it: the manager lives in the world and
    // holds a raw pointer to this store.
    std::unique_ptr<Engine::PreferenceStore> prefs;
    Engine::World world;
    Engine::DiContainer container{"HUB"};
    Data::TexturesManager* manager = nullptr;
    std::shared_ptr<Engine::Texture> dogDefault =
        std::make_shared<Engine::Texture>(Engine::Picture::Create(4, 4), "dog default");
    std::shared_ptr<Engine::Material> material = std::make_shared<Engine::Material>();

    void SetUp() override {
        // Set before the store and the manager are created, so that whatever they write goes to
        // the temporary folder.
        Engine::Paths::SetPersistentDataFolder(dir);
        prefs = std::make_unique<Engine::PreferenceStore>(dir / "prefs.sqlite");
        manager = Engine::GameObject::Create("Textures")->AddComponent<Data::TexturesManager>();
        manager->preferences = prefs.get();
        // Only the dog slot has a default picture; a test using another slot must save a drawing
        // first to have something to show.
        manager->defaultTextures = {{TextureSlots::dog, dogDefault}};
        container.Bind(manager);
    }
    // The folder is a static setting that outlives the fixture, so it is cleared here to keep
    // later tests away from a deleted temporary folder.
    void TearDown() override { Engine::Paths::SetPersistentDataFolder({}); }

    // Returns a loader that has already started. Slot, material and injected manager are all set
    // before End(), and the step then runs Start with everything in place.
    TextureLoader* PlaceLoader(TextureSlots slot, std::shared_ptr<Engine::Material> on) {
        TestSupport::Construction building(world);
        auto* g = Engine::GameObject::Create("Dog picture");
        auto* loader = g->AddComponent<TextureLoader>();
        loader->textureSlot = slot;
        loader->material = std::move(on);
        EXPECT_TRUE(container.Inject(*loader));
        building.End();
        world.Step();  // Start
        return loader;
    }
};

TEST_F(TextureLoaderTest, ShowsTheDefaultThenEachNewDrawingOfItsSlot) {
    PlaceLoader(TextureSlots::dog, material);
    // Compares pointers, so the material must hold the very default texture and not a copy of it.
    EXPECT_EQ(material->GetTexture("_MainTex"), dogDefault);

    manager->SaveTexture2D(TextureSlots::dog, *Drawing(8));
    auto first = material->GetTexture("_MainTex");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 8);

    // A second save to the same slot shows that the loader keeps listening after its first update.
    manager->SaveTexture2D(TextureSlots::dog, *Drawing(16));
    ASSERT_NE(material->GetTexture("_MainTex"), nullptr);
    EXPECT_EQ(material->GetTexture("_MainTex")->width(), 16);
}

TEST_F(TextureLoaderTest, ADrawingOfAnotherSlotLeavesTheMaterialAlone) {
    PlaceLoader(TextureSlots::dog, material);
    manager->SaveTexture2D(TextureSlots::duck, *Drawing(8));
    EXPECT_EQ(material->GetTexture("_MainTex"), dogDefault);
}

TEST_F(TextureLoaderTest, AnAlreadySavedDrawingShowsWhenTheSceneStarts) {
    // Saved before any loader exists, so no change notice can reach it and the loader has to fetch
    // the drawing when it starts.
    manager->SaveTexture2D(TextureSlots::boat, *Drawing(8));
    PlaceLoader(TextureSlots::boat, material);
    auto shown = material->GetTexture("_MainTex");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width(), 8);
    EXPECT_EQ(shown->picture().GetPixel(3, 3), Engine::Color::Black());
}

TEST_F(TextureLoaderTest, AnUnloadedSceneStopsListening) {
    auto* loader = PlaceLoader(TextureSlots::dog, material);
    // Destruction completes during the step, so the loader has stopped listening before the next
    // save. The material is held by the fixture and can still be checked afterwards.
    world.Destroy(&loader->gameObject());
    world.Step();
    manager->SaveTexture2D(TextureSlots::dog, *Drawing(8));
    EXPECT_EQ(material->GetTexture("_MainTex"), dogDefault);
}

TEST_F(TextureLoaderTest, ALoaderOutlivingItsManagerGoesQuietly) {
    auto* loader = PlaceLoader(TextureSlots::dog, material);
    // The manager goes first, so the loader's own teardown runs when there is nothing left to
    // unsubscribe from.
    world.Destroy(&manager->gameObject());
    world.Step();
    world.Destroy(&loader->gameObject());
    world.Step();
    EXPECT_EQ(material->GetTexture("_MainTex"), dogDefault);
}

TEST_F(TextureLoaderTest, WithoutAMaterialItSaysSoOnce) {
    // Capturing starts before the loader is placed, because the warning is expected while it is
    // being built or started.
    Engine::LogCapture log;
    PlaceLoader(TextureSlots::dog, nullptr);
    EXPECT_EQ(log.Count(Engine::LogLevel::warning), 1u) << log.Dump();
    EXPECT_TRUE(log.Contains("has no material set")) << log.Dump();
    manager->SaveTexture2D(TextureSlots::duck, *Drawing(8));
    EXPECT_EQ(log.Count(Engine::LogLevel::warning), 1u) << log.Dump();
}

TEST(FollowTransformTest, KeepsItsOffsetFromAMovingTargetAndStaysWhenItIsGone) {
    Engine::World world;
    auto* target = Engine::GameObject::Create("Ball");
    auto* follower = Engine::GameObject::Create("Shadow")->AddComponent<FollowTransform>();
    follower->target = &target->transform();
    follower->offset = {0, -1, 0.5f};

    target->transform().SetPosition({2, 3, 0});
    // The follower ends at target plus offset: (2, 3, 0) + (0, -1, 0.5) = (2, 2, 0.5).
    world.Step();
    ExpectNear(follower->transform().position(), {2, 2, 0.5f}, "first frame");
    target->transform().SetPosition({-4, 0, 1});
    world.Step();
    ExpectNear(follower->transform().position(), {-4, -1, 1.5f}, "after the ball moved");

    world.Destroy(target);
    // The first step removes the target and the second runs the follower with no target at all,
    // where it must keep its last position.
    world.Step(2);
    ExpectNear(follower->transform().position(), {-4, -1, 1.5f}, "after the ball is gone");
}

TEST(LookAtCameraTest, FacesTheMainCameraWhereverItIs) {
    Engine::World world;
    // Only transforms are checked here, so nothing needs to be drawn to a screen.
    Engine::RenderSystem::Of(world).SetScreenRendering(false);
    auto* cameraObject = Engine::GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->AddComponent<Engine::Camera>();
    auto* sign = Engine::GameObject::Create("Sign");
    sign->transform().SetPosition({1, 0, 0});
    auto* billboard = sign->AddComponent<LookAtCamera>();
    world.Step();
    ASSERT_NE(billboard->cameraToLookAt(), nullptr);

    // Seen from the sign at (1, 0, 0), these lie in front, behind, to the side, above and below.
    // {1, 5, 0} is straight overhead, where the view direction is parallel to the world's up axis
    // and a plain look-at has no unique roll.
    const Vec3 cameras[] = {{1, 0, -10}, {1, 0, 10}, {6, 0, 0}, {-3, 4, 2}, {1, 5, 0.5f}, {1, 5, 0}, {2, -3, -1}};
    for (Vec3 at : cameras) {
        cameraObject->transform().SetPosition(at);
        world.Step();
        Vec3 toCamera = (at - sign->transform().position()).Normalized();
        ExpectNear(sign->transform().forward(), toCamera, "forward towards the camera");
        // With the camera straight overhead the sign's up vector lies level and its y is 0, so
        // rounding may take it slightly below; the tolerance allows for that.
        EXPECT_GE(sign->transform().up().y, -1e-4f) << "the sign never turns upside down";
    }
    // With the camera right on it, the sign keeps facing where it last faced.
    Vec3 lastForward = sign->transform().forward();
    // The distance is now zero, so there is no direction to normalize and the rotation must be
    // left as it was.
    cameraObject->transform().SetPosition(sign->transform().position());
    world.Step();
    ExpectNear(sign->transform().forward(), lastForward, "camera on the sign");
}

TEST(LookAtCameraTest, WithoutACameraItKeepsItsRotation) {
    Engine::World world;
    auto* sign = Engine::GameObject::Create("Sign");
    sign->transform().SetEulerAngles({0, 30, 0});
    sign->AddComponent<LookAtCamera>();
    world.Step(2);
    ExpectNear(sign->transform().eulerAngles(), {0, 30, 0}, "untouched");
}

TEST(VolumetricLightMeshTest, SpinsFourHundredDegreesASecondAboutItsOwnUpAxis) {
    Engine::World world;  // 60 frames a second on the virtual clock
    auto* light = Engine::GameObject::Create("Light cone");
    light->transform().SetEulerAngles({30, 0, 0});  // tilted: its own Y is not the world's
    light->AddComponent<VolumetricLightMesh>();
    // Taken before the spin: turning about the object's own up axis leaves that axis unchanged,
    // while turning about the world's Y would swing the tilted one round.
    Vec3 axis = light->transform().up();
    Vec3 forwardBefore = light->transform().forward();

    world.Step(9);  // 0.15 s: 60 degrees
    ExpectNear(light->transform().up(), axis, "spins about its own axis");
    Vec3 forwardAfter = light->transform().forward();
    // Both vectors have unit length, so their dot product is the cosine of the angle between them.
    // Forward is perpendicular to the spin axis, so that angle is the full turn. The cosine is the
    // same for either direction of spin, so this checks the amount only.
    float cosine = forwardBefore.x * forwardAfter.x + forwardBefore.y * forwardAfter.y +
                   forwardBefore.z * forwardAfter.z;
    EXPECT_NEAR(cosine, 0.5f, 1e-3f) << "turned 60 degrees";
}

// A scene that resets a prop from a designer-wired relay, as a button or animation would.
TEST(UtilityActionTest, ARelayRunsItsWiredCallsLikeAScene) {
    Engine::World world;
    Engine::Scene& scene = world.CreateScene("Props");
    // The prop starts away from its defaultPos, so the move is visible. The relay names its target
    // by object id and the operation by text, which ties this data to the names the component
    // registers.
    auto result = Engine::LoadSceneText(scene, R"({
      "format": 1,
      "objects": [
        {"id": "prop", "name": "Prop", "transform": {"position": [5, 5, 0]},
         "components": [{"type": "SetPositionUtility", "fields": {"defaultPos": [1, 2, 3]}}]},
        {"id": "relay", "name": "Relay",
         "components": [{"type": "UtilityAction", "fields": {"UtilityActions": [
           {"target": {"ref": "prop"}, "component": "SetPositionUtility", "operation": "SetDefaultPos"}]}}]}
      ]})", {.contentFolder = {}, .label = "Props.json"});
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // error list after a good load.
    ASSERT_TRUE(result.ok()) << result.errors.front();
    // Roots are read in the order of the objects array: the prop first, then the relay.
    Engine::GameObject* prop = result.roots[0];
    auto* relay = result.roots[1]->GetComponent<UtilityAction>();
    ASSERT_NE(relay, nullptr);

    ExpectNear(prop->transform().localPosition(), {5, 5, 0}, "before");
    // The wired call runs inside Invoke, with no world step before the position is checked.
    relay->Invoke();
    ExpectNear(prop->transform().localPosition(), {1, 2, 3}, "after the relay");
}

// Passes itself as the template argument, so the singleton base can handle this exact type and
// name it in its messages.
struct Tracking : Korvane::Utilities::SingletonPersistentAutoCreate<Tracking> {};

TEST(KorvaneSingletonTest, TheSdksSingletonsTagTheirMessages) {
    Engine::World world;
    // Placed but not woken, so the first access finds both.
    for (const char* name : {"A", "B"}) {
        Engine::GameObject* g = Engine::GameObject::Create(name);
        g->SetActive(false);
        g->AddComponent<Tracking>();
    }
    Engine::LogCapture log;
    // A duplicate is reported but does not make the access fail: an instance still comes back.
    EXPECT_NE(Tracking::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::error, "[Korvane]There is more than one Tracking in the scene."))
        << log.Dump();
}

}  // namespace
