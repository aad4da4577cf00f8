// Cameras: conversions between screen, viewport and world, orthographic and perspective,
// moved and turned; the main camera; drawing order of cameras and their clear flags.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderTestUtil.h"
#include "tests/engine/render/RendererFixture.h"

namespace Engine::RenderTesting {
namespace {

// Checks camera conversions against hand-worked numbers on a 100 by 200 pixel screen, then the
// colours that cameras leave on the screen or in a texture. The fixture supplies the world, the
// renderer and the helpers that make cameras, run a frame and read pixels. Conversion tests ask
// the camera directly, while drawing tests set depths, flags and masks, call Frame and only then
// read colours. Vectors are compared axis by axis, and a failure prints the whole vector.
void ExpectVecNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance)
        << "x of (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
    EXPECT_NEAR(actual.y, expected.y, tolerance)
        << "y of (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
    EXPECT_NEAR(actual.z, expected.z, tolerance)
        << "z of (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

using CameraTest = RendererFixture;

TEST_F(CameraTest, OrthographicConversionsFollowPositionSizeAndRotation) {
    // In "moved", pixel (60, 120) is 10 right and 20 up from the centre (50, 100), so 1 and 2
    // units; added to the camera's (3, -2) that gives (4, 0). In "turned a quarter", 10 pixels
    // right is one unit along the camera's right, which now points up in the world.
    struct Case {
        const char* name;
        Vec3 position;
        float zDegrees;
        float size;
        // The third number is the distance in front of the camera, in units: 10 from a camera at z
        // -10 lands on world z 0.
        Vec3 screen;  // pixels, bottom-left origin
        Vec3 world;
    };
    // Screen 100x200; orthographic size 10 gives 10 pixels per unit.
    const Case cases[] = {
        {"centre", {0, 0, -10}, 0, 10, {50, 100, 10}, {0, 0, 0}},
        {"corner", {0, 0, -10}, 0, 10, {0, 0, 10}, {-5, -10, 0}},
        {"moved", {3, -2, -10}, 0, 10, {60, 120, 10}, {4, 0, 0}},
        {"zoomed out", {0, 0, -10}, 0, 20, {100, 200, 10}, {10, 20, 0}},
        {"turned a quarter", {0, 0, -10}, 90, 10, {60, 100, 10}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera& camera = MakeCamera(c.position, c.size);
        camera.transform().SetEulerAngles({0, 0, c.zDegrees});
        ExpectVecNear(camera.ScreenToWorldPoint(c.screen), c.world);
        ExpectVecNear(camera.WorldToScreenPoint(c.world), c.screen);
        // Viewport coordinates are fractions of the screen, so pixel (60, 120) becomes (0.6, 0.6);
        // the distance stays in world units.
        ExpectVecNear(
            camera.ViewportToWorldPoint({c.screen.x / SCREEN_W, c.screen.y / SCREEN_H, c.screen.z}),
            c.world);
        // The cases share one world, so each camera is removed at once, before the next is made.
        world->DestroyImmediate(&camera.gameObject());
    }
}

TEST_F(CameraTest, PerspectiveShrinksWithDistanceAndRoundTrips) {
    Camera& camera = MakeCamera({0, 0, -10});
    camera.orthographic = false;
    camera.fieldOfView = 90;  // half the screen height covers as much as the distance
    // At 10 units away the top edge of the screen is 10 units up; at 20 units, 20.
    ExpectVecNear(camera.WorldToScreenPoint({0, 10, 0}), {50, 200, 10});
    // At distance 20 half the screen height spans 20 units, so 10 units up is half of 100 pixels,
    // giving y 150.
    ExpectVecNear(camera.WorldToScreenPoint({0, 10, 10}), {50, 150, 20});
    // 25 pixels right of the centre at 100 pixels per 20 units is 5 units, and distance 20 from z
    // -10 is z 10.
    ExpectVecNear(camera.ScreenToWorldPoint({75, 100, 20}), {5, 0, 10});
    const Vec3 p{1.5f, -2.25f, 4};
    ExpectVecNear(camera.ScreenToWorldPoint(camera.WorldToScreenPoint(p)), p);

    const Ray ray = camera.ScreenPointToRay({100, 200, 0});
    // Solves for where the ray meets the plane z 0, so the check does not depend on where the ray
    // starts or on the length of its direction. At distance 10 the top right corner is 5 units
    // across and 10 up.
    const float t = (0 - ray.origin.z) / ray.direction.z;
    ExpectVecNear(ray.GetPoint(t), {5, 10, 0});
}

TEST_F(CameraTest, OrthographicRaysGoStraightAhead) {
    Camera& camera = MakeCamera({2, 3, -10});
    // Ten pixels right of and above the centre is one unit each way, which moves the camera's (2,
    // 3) to (3, 4). The ray starts on the near plane, not at the camera itself.
    const Ray ray = camera.ScreenPointToRay({60, 110, 0});
    ExpectVecNear(ray.direction, {0, 0, 1});
    ExpectVecNear(ray.origin, {3, 4, -10 + camera.nearClipPlane});
}

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& other = MakeCamera({0, 0, -10}, 10, {1, 1, 1, 1}, "Other");
    // Cameras from MakeCamera can be the main one as they come, as the next one shows, so the tag
    // has to be changed here.
    other.gameObject().tag = "Untagged";
    EXPECT_EQ(Camera::main(), nullptr) << "an untagged camera is never the main one";
    Camera& main = MakeCamera();
    EXPECT_EQ(Camera::main(), &main);
    main.SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    main.SetEnabled(true);
    EXPECT_EQ(Camera::main(), &main);
    main.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // The camera on the inactive object is not listed, which leaves the untagged one.
    EXPECT_EQ(Camera::allCameras().size(), 1u);
}

TEST_F(CameraTest, HigherDepthDrawsOverAndClearFlagsDecideWhatStays) {
    Camera& back = MakeCamera({0, 0, -10}, 10, {1, 0, 0, 1}, "Back");
    back.depth = 0;
    Camera& front = MakeCamera({0, 0, -10}, 10, {0, 0, 1, 1}, "Front");
    front.depth = 1;
    Frame();
    ExpectColorNear(ScreenAt(50, 100), BLUE, 1e-3f);

    front.clearFlags = CameraClearFlags::depth;  // keeps what the back camera drew
    Frame();
    ExpectColorNear(ScreenAt(50, 100), RED, 1e-3f);

    // Swapping depths: the blue camera draws first and the red one clears over it.
    front.clearFlags = CameraClearFlags::solidColor;
    // Now 2 against the front camera's 1, so the drawing order is reversed.
    back.depth = 2;
    Frame();
    ExpectColorNear(ScreenAt(50, 100), RED, 1e-3f);
    // Both cameras count as drawn, even though the second covers the first completely.
    EXPECT_EQ(render->lastFrame().cameras, 2);
}

TEST_F(CameraTest, WithoutCamerasTheScreenIsBlack) {
    Frame();
    ExpectColorNear(ScreenAt(10, 10), BLACK, 1e-3f);
}

TEST_F(CameraTest, TextureCamerasDrawFirstSoTheScreenShowsTheirPictureTheSameFrame) {
    auto target = std::make_shared<RenderTexture>(16, 16);
    Camera& offscreen = MakeCamera({0, 0, -10}, 10, {0, 1, 0, 1}, "Offscreen");
    offscreen.gameObject().tag = "Untagged";
    offscreen.targetTexture = target;
    offscreen.depth = 5;  // texture cameras go first whatever their depth
    // Draws layer 3 alone, while the screen camera draws every layer but that one. The quad is
    // therefore kept out of the texture it displays, and the texture holds just the green clear
    // colour.
    offscreen.cullingMask = 1 << 3;
    MakeCamera({0, 0, -10}, 10, {1, 1, 1, 1}).cullingMask = ~(1 << 3);

    GameObject* quad = GameObject::Create("Quad");
    auto* renderer = quad->AddComponent<MeshRenderer>();
    // Four units at 10 pixels each is 40 pixels, reaching 20 from the centre: (50, 100) lies on
    // the quad, while (50, 130) shows the white background.
    renderer->mesh = Mesh::Quad(4, 4);
    renderer->material().mainTexture = target;
    const uint64_t before = target->version();
    Frame();
    EXPECT_GT(target->version(), before) << "drawing into the texture marks it changed";
    ExpectColorNear(target->picture().GetPixel(8, 8), GREEN, 1e-3f);
    ExpectColorNear(ScreenAt(50, 100), GREEN, 2e-2f);
    ExpectColorNear(ScreenAt(50, 130), WHITE, 1e-3f);
    // A camera with a target texture measures itself by the texture; the others use the screen.
    EXPECT_EQ(offscreen.pixelWidth(), 16);
    EXPECT_EQ(Camera::main()->pixelWidth(), SCREEN_W);
}

TEST_F(CameraTest, ScreenRenderingCanBeSwitchedOffWhileTextureCamerasStillDraw) {
    auto target = std::make_shared<RenderTexture>(8, 8);
    Camera& offscreen = MakeCamera({0, 0, -10}, 10, {0, 1, 0, 1}, "Offscreen");
    offscreen.targetTexture = target;
    // With a screen camera present, the empty screen below must come from the switch and not from
    // a lack of cameras.
    MakeCamera({0, 0, -10}, 10, {1, 0, 0, 1});
    render->SetScreenRendering(false);
    Frame();
    ExpectColorNear(target->picture().GetPixel(4, 4), GREEN, 1e-3f);
    EXPECT_TRUE(render->screen().isEmpty()) << "the screen was not drawn";
}

}  // namespace
}  // namespace Engine::RenderTesting
