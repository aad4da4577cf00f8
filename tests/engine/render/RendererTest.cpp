// Renderers through the render system: where sprites land, tint, flips, sorting, layers,
// one-frame meshes, materials, polylines, text labels, scene files, and bad art.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PolylineRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/Texture.h"
#include "engine/scene/AssetLibrary.h"
#include "engine/scene/PlanInstance.h"
#include "engine/scene/SceneCompiler.h"
#include "engine/scene/SceneLoader.h"
#include "tests/engine/render/RenderTestUtil.h"
#include "tests/engine/render/RendererFixture.h"

namespace Engine::RenderTesting {
namespace {

// The colour a mesh without a material is expected to show.
constexpr Color PLACEHOLDER_MAGENTA{1, 0, 1, 1};

// Adds the two things most tests here need: a sprite placed in the world, and the bounds of what
// reached the screen.
class RendererTest : public RendererFixture {
protected:
    // The path is looked up in the content folder, so the file has to be written before this is
    // called. The default size of 2 units is 20 pixels on the fixture's screen. The returned
    // renderer belongs to its GameObject and goes with it.
    SpriteRenderer& MakeSprite(const std::string& path, Vec3 position, Vec2 size = {2, 2},
                               const std::string& name = "Sprite") {
        GameObject* g = GameObject::Create(name);
        g->transform().SetPosition(position);
        auto* r = g->AddComponent<SpriteRenderer>();
        r->sprite = Sprite::Load(path);
        r->size = size;
        return *r;
    }
    // The ink of the screen against the white background, in top-left coordinates.
    InkBounds Ink() const { return FindInk(render->screen(), WHITE); }
};

TEST_F(RendererTest, SpriteCoversItsSizeAroundItsPivot) {
    Write("art/red.svg", SquareSvg("#ff0000"));
    MakeCamera();
    SpriteRenderer& sprite = MakeSprite("art/red.svg", {1, 2, 0});
    Frame();
    // Centre (1, 2) is pixel (60, 80) from the top-left; 2 units are 20 pixels.
    InkBounds ink = Ink();
    // The bounds are inclusive. The square spans world x 0 to 2, which is pixels 50 up to but not
    // including 70, and world y 1 to 3, which is rows 70 to 89.
    EXPECT_EQ(ink.left, 50);
    EXPECT_EQ(ink.right, 69);
    EXPECT_EQ(ink.top, 70);
    EXPECT_EQ(ink.bottom, 89);
    ExpectColorNear(ScreenAt(60, 80), RED, 1e-3f);
    EXPECT_TRUE(sprite.isVisible());

    // The pivot is a property of the sprite, not of the renderer, so a change here would move
    // other renderers that share the sprite too.
    sprite.sprite->pivot = {0, 0};  // the position is now the bottom-left corner
    Frame();
    ink = Ink();
    // World (1, 2) is now the lower left corner: column 60 is the first inked one, and the bottom
    // edge at 80 makes row 79 the last.
    EXPECT_EQ(ink.left, 60);
    EXPECT_EQ(ink.bottom, 79);

    sprite.size = {0, 0};  // natural size: 10 pixels at 100 per unit = 0.1 units = 1 pixel
    sprite.sprite->pixelsPerUnit = 2.5f;  // 10 / 2.5 = 4 units = 40 pixels
    Frame();
    ink = Ink();
    EXPECT_EQ(ink.right - ink.left + 1, 40);
}

TEST_F(RendererTest, VectorArtStretchesToASizeOfAnotherShape) {
    Write("art/red.svg", SquareSvg("#ff0000"));
    MakeCamera();
    MakeSprite("art/red.svg", {0, 0, 0}, {6, 2});
    Frame();
    const InkBounds ink = Ink();
    // 6 by 2 units are 60 by 20 pixels about (50, 100), so columns 20 to 79 and rows 90 to 109.
    EXPECT_EQ(ink.left, 20);
    EXPECT_EQ(ink.right, 79);
    EXPECT_EQ(ink.top, 90);
    EXPECT_EQ(ink.bottom, 109);
    // Both samples lie near the far ends. Art that kept its square shape would cover columns 40 to
    // 59 at this height and leave them white.
    ExpectColorNear(ScreenAt(22, 100), RED, 1e-2f);
    ExpectColorNear(ScreenAt(77, 91), RED, 1e-2f);
}

TEST_F(RendererTest, TintMultipliesAndAlphaBlends) {
    // White art makes the product equal to the tint itself, so the expected colours can be read
    // straight from the tint.
    Write("art/white.svg", SquareSvg("#ffffff"));
    MakeCamera({0, 0, -10}, 10, {0, 0, 0, 1});
    SpriteRenderer& sprite = MakeSprite("art/white.svg", {0, 0, 0});
    sprite.color = {1, 0.5f, 0, 1};
    Frame();
    ExpectColorNear(ScreenAt(50, 100), {1, 0.5f, 0, 1}, 2.0f / 255);
    // Half-clear blue over opaque black gives 0.5 * 1 + 0.5 * 0 = 0.5 in blue, while the target's
    // alpha stays 1. The tolerance leaves room for two steps of 8-bit rounding.
    sprite.color = {0, 0, 1, 0.5f};
    Frame();
    ExpectColorNear(ScreenAt(50, 100), {0, 0, 0.5f, 1}, 2.0f / 255);
}

TEST_F(RendererTest, FlipsMirrorTheArtAroundThePivot) {
    // The left half is red, the upper right quarter is blue and the lower right quarter is left
    // clear. With three different areas, a flip on either axis changes what at least one sample
    // sees.
    Write("art/halves.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
        <rect width="5" height="10" fill="#ff0000"/><rect x="5" width="5" height="5" fill="#0000ff"/></svg>)");
    MakeCamera();
    SpriteRenderer& sprite = MakeSprite("art/halves.svg", {0, 0, 0}, {4, 4});
    // One setting of the flips and the colours expected at the three sample points.
    struct Case {
        bool flipX, flipY;
        Color left, topRight, bottomRight;
    };
    const Case cases[] = {
        {false, false, RED, BLUE, WHITE},
        {true, false, WHITE, RED, RED},  // left half now blue-over-white; right half red
        {false, true, RED, WHITE, BLUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        sprite.flipX = c.flipX;
        sprite.flipY = c.flipY;
        Frame();
        // The sprite spans pixels 30..69 across and 80..119 down.
        ExpectColorNear(ScreenAt(c.flipX ? 35 : 35, c.flipX ? 115 : 100), c.left, 1e-3f);
        // Column 65 is in the right half, and rows 85 and 115 lie above and below the middle at
        // 100, so these two samples hit the upper and lower right quarters. The left sample moves
        // down to row 115 under flipX, where the clear quarter has landed.
        ExpectColorNear(ScreenAt(65, 85), c.topRight, 1e-3f);
        ExpectColorNear(ScreenAt(65, 115), c.bottomRight, 1e-3f);
    }
}

TEST_F(RendererTest, SortingOrderThenDistanceThenEnableOrder) {
    Write("art/red.svg", SquareSvg("#ff0000"));
    Write("art/blue.svg", SquareSvg("#0000ff"));
    MakeCamera();
    // Red is created first and both squares cover the same pixels, so the one sample in the middle
    // tells which was drawn last.
    SpriteRenderer& red = MakeSprite("art/red.svg", {0, 0, 0});
    SpriteRenderer& blue = MakeSprite("art/blue.svg", {0, 0, 0});
    Frame();
    {
        SCOPED_TRACE("equal order and distance: the later one on top");
        ExpectColorNear(ScreenAt(50, 100), BLUE, 1e-3f);
    }

    red.sortingOrder = 1;
    Frame();
    {
        SCOPED_TRACE("a higher sorting order draws over");
        ExpectColorNear(ScreenAt(50, 100), RED, 1e-3f);
    }

    // Back to equal orders, so that distance is left to decide. The camera sits at z -10, which
    // puts red at 10 units and blue at 15.
    red.sortingOrder = 0;
    blue.transform().SetPosition({0, 0, 5});  // farther from the camera
    Frame();
    {
        SCOPED_TRACE("the nearer one draws over");
        ExpectColorNear(ScreenAt(50, 100), RED, 1e-3f);
    }

    // Blue is still 5 units farther away than red, so its place on top can come from the order
    // alone.
    blue.sortingOrder = 2;
    Frame();
    {
        SCOPED_TRACE("sorting order comes before distance");
        ExpectColorNear(ScreenAt(50, 100), BLUE, 1e-3f);
    }
}

TEST_F(RendererTest, CullingMaskActivityAndEnabledDecideWhatIsDrawn) {
    Write("art/red.svg", SquareSvg("#ff0000"));
    Camera& camera = MakeCamera();
    SpriteRenderer& sprite = MakeSprite("art/red.svg", {0, 0, 0});
    sprite.gameObject().SetLayer(3);
    // The mask has one bit per layer. This one has each bit set but bit 3, the sprite's layer.
    camera.cullingMask = ~(1 << 3);
    Frame();
    EXPECT_EQ(Ink().count, 0) << "layer 3 is not in the mask";
    EXPECT_FALSE(sprite.isVisible());
    // The opposite mask, with bit 3 alone, shows that the sprite was missing because of its layer
    // and not for some other reason.
    camera.cullingMask = 1 << 3;
    Frame();
    EXPECT_GT(Ink().count, 0);

    sprite.SetEnabled(false);
    Frame();
    EXPECT_EQ(Ink().count, 0) << "a disabled renderer";
    // The renderer is enabled again before its object is switched off, so the next empty screen is
    // due to the object alone.
    sprite.SetEnabled(true);
    sprite.gameObject().SetActive(false);
    Frame();
    EXPECT_EQ(Ink().count, 0) << "an inactive object";
    // Active again before it is destroyed, for the same reason: an inactive object would leave the
    // screen empty anyway.
    sprite.gameObject().SetActive(true);
    world->Destroy(&sprite.gameObject());
    Frame();  // destroyed at the end of this frame
    Frame();
    EXPECT_EQ(Ink().count, 0) << "a destroyed object";
}

TEST_F(RendererTest, PerspectiveCamerasShrinkThingsWithDistanceAndSkipWhatIsBehind) {
    Write("art/red.svg", SquareSvg("#ff0000"));
    Camera& camera = MakeCamera({0, 0, -10});
    camera.orthographic = false;
    camera.fieldOfView = 90;  // 10 units away the screen is 20 units high: 10 pixels a unit
    SpriteRenderer& sprite = MakeSprite("art/red.svg", {0, 0, 0}, {4, 4});
    Frame();
    InkBounds ink = Ink();
    // At 90 degrees the view is twice as high as it is far. At 10 units it is 20 units over 200
    // pixels, so 4 units are 40 pixels; at 20 units it is 40 units high, and the same sprite takes
    // 20.
    EXPECT_EQ(ink.right - ink.left + 1, 40);
    sprite.transform().SetPosition({0, 0, 10});  // twice as far: half the size
    Frame();
    ink = Ink();
    EXPECT_EQ(ink.right - ink.left + 1, 20);
    // The sprite is again 10 units from the camera, but on the other side. A projection that lost
    // the sign of the distance would draw it 40 pixels wide.
    sprite.transform().SetPosition({0, 0, -20});  // behind the camera
    Frame();
    EXPECT_EQ(Ink().count, 0);
}

TEST_F(RendererTest, TurnedAndScaledParentsCarryTheirChildren) {
    Write("art/red.svg", SquareSvg("#ff0000"));
    MakeCamera();
    GameObject* parent = GameObject::Create("Parent");
    // The child's offset is scaled, then turned, then moved: (1, 0) becomes (2, 0), then (0, 2),
    // then (-1, 2).
    parent->transform().SetPosition({-1, 0, 0});
    parent->transform().SetLocalScale({2, 2, 1});
    parent->transform().SetEulerAngles({0, 0, 90});
    GameObject* child = GameObject::Create("Child", &parent->transform());
    child->transform().SetLocalPosition({1, 0, 0});  // a quarter turn puts it 2 units up
    auto* r = child->AddComponent<SpriteRenderer>();
    r->sprite = Sprite::Load("art/red.svg");
    r->size = {1, 1};
    Frame();
    const InkBounds ink = Ink();
    // Centre at (-1, 2): pixel (40, 80); 1 unit scaled by 2 is 20 pixels.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 39.5, 1.0);
    // A square of 20 pixels about row 80 covers rows 70 to 89, whose mean is 79.5. One pixel of
    // slack allows for the edges of a turned square.
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 79.5, 1.0);
    EXPECT_NEAR(ink.right - ink.left + 1, 20, 1);
}

TEST_F(RendererTest, VectorSpritesRenderSharpAndDoNotRenderEveryFrameOfAZoom) {
    Write("art/red.svg", SquareSvg("#ff0000"));
    MakeCamera();
    SpriteRenderer& sprite = MakeSprite("art/red.svg", {0, 0, 0}, {1, 1});
    Frame();
    Frame();
    EXPECT_EQ(sprite.sprite->renderCount(), 1) << "a sprite that holds still renders once";
    // The width goes from 10 pixels to 29.5 (1 + 39 * 0.05 = 2.95 units) and differs in each
    // frame, so a render per size would give far more than the 10 allowed below.
    for (int i = 0; i < 40; ++i) {
        sprite.size = {1.0f + i * 0.05f, 1.0f + i * 0.05f};
        Frame();
    }
    EXPECT_LE(sprite.sprite->renderCount(), 10)
        << "a zoom over 40 frames renders at a few cached sizes";
    sprite.size = {3, 3};
    for (int i = 0; i < 3; ++i) Frame();
    // Steady again: rendered at its exact size, so the edge is a whole pixel (no blur).
    const InkBounds ink = FindInk(render->screen(), WHITE, 0.02f);
    EXPECT_EQ(ink.right - ink.left + 1, 30);
}

TEST_F(RendererTest, OneSpriteSharedAtManySizesKeepsAnExactRenderOfEach) {
    Write("art/red.svg", SquareSvg("#ff0000"));
    MakeCamera();
    auto shared = Sprite::Load("art/red.svg");
    // Even pixel widths around whole-pixel centres, so each copy's edges are known exactly.
    const float sizes[] = {1.0f, 1.4f, 2.0f, 2.6f};
    // The centres fall on columns 14, 30, 52 and 80, so the copies cover columns 9 to 18, 23 to
    // 36, 42 to 61 and 67 to 92. They do not touch, which leaves white on both sides of each copy
    // for the edge checks.
    const float xs[] = {-3.6f, -2.0f, 0.2f, 3.0f};
    std::vector<SpriteRenderer*> renderers;
    for (int i = 0; i < 4; ++i) {
        SpriteRenderer& r = MakeSprite("art/red.svg", {xs[i], 0, 0}, {sizes[i], sizes[i]});
        // Makes it certain that the four renderers use one Sprite object, since the render count
        // is kept there.
        r.sprite = shared;
        renderers.push_back(&r);
    }
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_LE(shared->renderCount(), 8) << "each size rendered once or twice, not every frame";
    // After ten frames the count has to stand still. If the sprite kept fewer sizes than are in
    // use, the copies would push out each other's pictures and the count would go on rising.
    const int before = shared->renderCount();
    Frame();
    EXPECT_EQ(shared->renderCount(), before);
    // Every copy is sharp: its edge pixels are fully red, not blended with the background.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Rounding matters here: a product that comes out just below a whole number would lose a
        // pixel if it were cut off by the cast.
        const int width = static_cast<int>(std::lround(sizes[i] * 10));
        const int left = static_cast<int>(std::lround(50 + xs[i] * 10)) - width / 2;
        // The first and last columns must be full red and their outer neighbours full white. An
        // edge that falls between pixels, or a stretched picture, would mix the two colours.
        ExpectColorNear(ScreenAt(left, 100), RED, 2e-2f);
        ExpectColorNear(ScreenAt(left - 1, 100), WHITE, 2e-2f);
        ExpectColorNear(ScreenAt(left + width - 1, 100), RED, 2e-2f);
        ExpectColorNear(ScreenAt(left + width, 100), WHITE, 2e-2f);
    }
}

TEST_F(RendererTest, OneFrameMeshesStayOnlyWhereTheCameraKeepsItsColours) {
    auto canvas = std::make_shared<RenderTexture>(20, 20);
    // An orthographic size of 1 shows 2 units over the canvas's 20 pixels, which is 10 pixels per
    // unit.
    Camera& canvasCamera = MakeCamera({0, 0, -10}, 1, {1, 1, 1, 1}, "Canvas Camera");
    // MakeCamera tags what it makes as MainCamera. This one gives the tag up, so the screen camera
    // made below is the one that carries it.
    canvasCamera.gameObject().tag = "Untagged";
    canvasCamera.targetTexture = canvas;
    // The two masks are opposites: layer 8 goes to the canvas and the other layers go to the
    // screen.
    canvasCamera.cullingMask = 1 << 8;
    Camera& screenCamera = MakeCamera();
    screenCamera.cullingMask = ~(1 << 8);
    auto brush = std::make_shared<Material>(Color{0, 0, 0, 1});
    auto stamp = Mesh::Circle(0.2f);

    // This frame comes before the switch to depth clearing, because it lays down the white ground
    // that the later frames keep.
    Frame();  // a clear canvas
    canvasCamera.clearFlags = CameraClearFlags::depth;
    // The last argument is the layer. The mesh belongs to no GameObject, so the call has to be
    // made again for each frame that should show it.
    Graphics::DrawMesh(stamp, {0.5f, 0.5f, 0}, Quat::Identity(), brush, 8);
    Graphics::DrawMesh(stamp, {0, 0, 0}, Quat::Identity(), brush,
                       0);  // a layer the canvas does not see
    Frame();
    // Canvas: 10 pixels per unit, (0.5, 0.5) is pixel (15, 15) bottom-up.
    ExpectColorNear(canvas->picture().GetPixel(15, 15), BLACK, 1e-2f);
    {
        SCOPED_TRACE("the layer-0 stamp is not on the canvas");
        ExpectColorNear(canvas->picture().GetPixel(10, 10), WHITE, 1e-3f);
    }
    {
        SCOPED_TRACE("the screen camera drew the layer-0 stamp");
        ExpectColorNear(ScreenAt(50, 100), BLACK, 1e-2f);
    }
    // Nothing is handed to DrawMesh before this frame, so a stamp that still shows can just be
    // pixels left in the target.
    Frame();
    {
        SCOPED_TRACE("kept: the canvas does not clear");
        ExpectColorNear(canvas->picture().GetPixel(15, 15), BLACK, 1e-2f);
    }
    {
        SCOPED_TRACE("gone: the screen clears and the stamp was for one frame");
        ExpectColorNear(ScreenAt(50, 100), WHITE, 1e-3f);
    }

    // With colour clearing back on, the stamp goes from the canvas as well, though nothing else
    // has changed.
    canvasCamera.clearFlags = CameraClearFlags::solidColor;
    Frame();
    ExpectColorNear(canvas->picture().GetPixel(15, 15), WHITE, 1e-3f);
}

TEST_F(RendererTest, MaterialsTileAndOffsetTheirTextureAndInstancesStayApart) {
    // A 20x2 texture: red on the left half, blue on the right.
    Picture stripes = Picture::Create(20, 2);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 2; ++y) stripes.SetPixel(x, y, x < 10 ? RED : BLUE);
    auto shared = std::make_shared<Material>();
    shared->mainTexture = std::make_shared<Texture>(std::move(stripes));
    MakeCamera({0, 0, -10}, 10, {0, 0, 0, 1});
    // Both quads are given the same shared material, so that a change made through one of them
    // could show up on the other.
    auto makeQuad = [&](Vec3 at) {
        GameObject* g = GameObject::Create("Quad");
        g->transform().SetPosition(at);
        auto* r = g->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Quad(4, 4);  // 40 pixels
        r->sharedMaterial = shared;
        return r;
    };
    MeshRenderer* top = makeQuad({0, 4, 0});
    MeshRenderer* bottom = makeQuad({0, -4, 0});
    // The quads cover columns 30 to 69, and their centres at y 4 and -4 are rows 60 and 140. A
    // fraction of 0.1 is column 34.
    auto at = [&](MeshRenderer* r, float u) {  // screen colour at a fraction across the quad
        const int y = r == top ? 60 : 140;
        return ScreenAt(30 + static_cast<int>(u * 40), y);
    };
    Frame();
    ExpectColorNear(at(top, 0.1f), RED, 1e-3f);
    ExpectColorNear(at(top, 0.9f), BLUE, 1e-3f);

    // The vector holds the scale in x and y and the offset in z and w. With the offset of 0.5, a
    // sample at 0.1 reads the texture at 0.6, which is blue, and one at 0.9 reads 1.4, which wraps
    // round to 0.4 and is red.
    top->material().SetVector("_MainTex_ST", {1, 1, 0.5f, 0});  // shift by half: blue, then red
    EXPECT_EQ(top->material().mainTextureOffset, Vec2(0.5f, 0));
    // With a scale of 2, the samples at 0.1, 0.35 and 0.6 read the texture at 0.2, 0.7 and 1.2.
    // The last wraps round to 0.2, so the colours are red, blue and red.
    bottom->material().mainTextureScale = {2, 1};  // two repeats: red blue red blue
    // White leaves the texture's colours as they are.
    bottom->material().color = {1, 1, 1, 1};
    Frame();
    ExpectColorNear(at(top, 0.1f), BLUE, 1e-3f);
    ExpectColorNear(at(top, 0.9f), RED, 1e-3f);
    ExpectColorNear(at(bottom, 0.1f), RED, 1e-3f);
    ExpectColorNear(at(bottom, 0.35f), BLUE, 1e-3f);
    ExpectColorNear(at(bottom, 0.6f), RED, 1e-3f);
    EXPECT_EQ(shared->mainTextureOffset, Vec2(0, 0)) << "instances leave the shared material alone";

    top->material().color = {0, 1, 0, 1};  // tints: blue * green = black, red * green = black
    Frame();
    ExpectColorNear(at(top, 0.1f), BLACK, 1e-3f);
}

TEST_F(RendererTest, MeshesFillTheirTrianglesAndAMissingMaterialShowsMagenta) {
    MakeCamera();
    GameObject* g = GameObject::Create("L");
    auto* r = g->AddComponent<MeshRenderer>();
    // The outline bends inwards at (1, 1), so a simple fan or a hull over the points would not do:
    // a hull would cover part of the notch.
    const Vec2 outline[] = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};
    r->mesh = Mesh::Polygon(outline);
    Frame();
    ExpectColorNear(ScreenAt(52, 98), PLACEHOLDER_MAGENTA, 1e-3f);
    {
        SCOPED_TRACE("the notch of the L stays empty");
        ExpectColorNear(ScreenAt(75, 75), WHITE, 1e-3f);
    }
    // A material set after the first frame is picked up by the next one.
    r->sharedMaterial = std::make_shared<Material>(Color{0, 0, 1, 1});
    Frame();
    // These samples are world (3.5, 0.5) and (0.5, 3.5), one towards the end of each arm, so both
    // arms have to be filled.
    ExpectColorNear(ScreenAt(85, 95), BLUE, 1e-3f);
    ExpectColorNear(ScreenAt(55, 65), BLUE, 1e-3f);
}

TEST_F(RendererTest, PolylinesStrokeInWorldOrLocalSpaceAndLoop) {
    MakeCamera();
    GameObject* g = GameObject::Create("Line");
    // The object stands away from the origin so that world and local points give different
    // pictures.
    g->transform().SetPosition({0, -5, 0});
    auto* line = g->AddComponent<PolylineRenderer>();
    line->color = BLACK;
    line->width = 0.4f;
    // World y 3 is row 70. The loop joins (3, -3) back to (-3, 3), a line that runs through the
    // origin at pixel (50, 100).
    line->points = {{-3, 3, 0}, {3, 3, 0}, {3, -3, 0}};
    Frame();
    {
        SCOPED_TRACE("top edge, world space");
        ExpectColorNear(ScreenAt(50, 70), BLACK, 1e-2f);
    }
    {
        SCOPED_TRACE("no closing edge without loop");
        ExpectColorNear(ScreenAt(50, 130), WHITE, 1e-3f);
    }
    line->loop = true;
    Frame();
    {
        SCOPED_TRACE("the closing diagonal passes the centre");
        ExpectColorNear(ScreenAt(50, 100), BLACK, 1e-2f);
    }
    // The object's y of -5 now counts: the top edge moves from y 3 to y -2, which is row 120, and
    // row 70 is left empty.
    line->useWorldSpace = false;  // now relative to (0, -5)
    Frame();
    ExpectColorNear(ScreenAt(50, 70), WHITE, 1e-3f);
    ExpectColorNear(ScreenAt(50, 120), BLACK, 1e-2f);

    // Shrinking keeps the leading points, so index 0 still holds the first one. Setting a point
    // beyond the end must not make the line longer.
    line->SetPositionCount(1);
    line->SetPosition(5, {0, 0, 0});  // out of range: ignored
    EXPECT_EQ(line->positionCount(), 1);
    EXPECT_EQ(line->GetPosition(0), Vec3(-3, 3, 0));
}

TEST_F(RendererTest, TextLabelsShapeEveryScriptInsideTheirBox) {
    MakeCamera();
    GameObject* g = GameObject::Create("Label");
    auto* label = g->AddComponent<TextLabel>();
    // The fixture shows 10 pixels per unit, and the font size is in world units like the box.
    label->fontSize = 1.5f;  // 15 pixels
    label->boxSize = {8, 6};
    label->color = BLACK;
    struct Case {
        const char* language;
        const char* text;
    };
    // The texts run left to right, run right to left with joined letters, and do without spaces
    // between words.
    const Case cases[] = {{"en", "Draw a dog"}, {"ar", "ارسم كلبا"}, {"ja", "犬を描いて"}};
    // The same label is used for the three languages, so a change of text and language has to
    // reach the next frame.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        label->text = c.text;
        label->language = c.language;
        Frame();
        const InkBounds ink = Ink();
        // A low bar that asks for real strokes and not for an exact shape, as the amount of ink
        // depends on the font.
        EXPECT_GT(ink.count, 30);
        // The 80x60 box is centred on (50, 100).
        EXPECT_GE(ink.left, 10);
        EXPECT_LE(ink.right, 90);
        EXPECT_GE(ink.top, 70);
        EXPECT_LE(ink.bottom, 130);
        // The bounds follow the visible ink, whose sides differ from letter to letter, so the
        // middle gets 4 pixels of slack.
        EXPECT_NEAR((ink.left + ink.right) / 2.0, 50, 4) << "centred";
        // Passing this needs a font with glyphs for the text, for Arabic and Japanese too.
        EXPECT_EQ(label->missingGlyphs(), 0);
    }
}

TEST_F(RendererTest, SceneFilesNameTheComponentsAndTheirAssets) {
    Write("art/red.svg", SquareSvg("#ff0000"));
    // The scene below refers to these files by path, so they are written before it is loaded.
    Write("materials/blue.json", R"({"color": "#0000ff"})");
    Write("textures/canvas.rendertexture", R"({"width": 32, "height": 16})");
    const std::string scene = R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
         "components": [{"type": "Camera", "fields": {"orthographicSize": 10, "backgroundColor": [1, 1, 1, 1],
                                                      "clearFlags": "solidColor", "depth": -1}}]},
        {"name": "Canvas Camera", "components": [{"type": "Camera", "fields": {
             "targetTexture": "textures/canvas.rendertexture", "backgroundColor": [0, 1, 0, 1]}}]},
        {"name": "Sprite", "transform": {"position": [-2, 5]}, "components": [{"type": "SpriteRenderer",
             "fields": {"sprite": "art/red.svg", "size": [2, 2], "sortingOrder": 3, "flipX": true}}]},
        {"name": "Quad", "transform": {"position": [2, -5]}, "components": [{"type": "MeshRenderer",
             "fields": {"mesh": "builtin/quad", "material": "materials/blue.json"}}]},
        {"name": "Canvas", "transform": {"position": [0, 0], "scale": [2, 2, 1]}, "components": [{"type": "MeshRenderer",
             "fields": {"mesh": "builtin/quad", "material": null}}]},
        {"name": "Line", "components": [{"type": "PolylineRenderer",
             "fields": {"points": [[-5, -9], [5, -9]], "width": 0.5, "color": [0, 0, 0, 1]}}]},
        {"name": "Label", "transform": {"position": [0, 8]}, "components": [{"type": "TextLabel",
             "fields": {"text": "Hi", "fontSize": 1, "color": [0, 0, 0, 1], "alignment": "center"}}]}
    ]})";
    // The content folder tells the loader where the asset paths in the scene start.
    SceneLoadOptions options;
    options.contentFolder = content;
    const SceneLoadResult result = LoadSceneText(*world->ActiveScene(), scene, options);
    ASSERT_TRUE(result.ok()) << result.errors.front();
    auto* canvas = GameObject::Find("Canvas")->GetComponent<MeshRenderer>();
    auto* canvasCamera = GameObject::Find("Canvas Camera")->GetComponent<Camera>();
    // The file gives the canvas no material. Asking for material() makes one for this renderer,
    // and the texture it gets is the very target the canvas camera draws into, so the quad shows
    // that camera's green background.
    canvas->material().mainTexture = canvasCamera->targetTexture;
    Frame();
    // The width comes from the render texture's file and not from the 100 pixel screen.
    EXPECT_EQ(canvasCamera->pixelWidth(), 32);
    // The sprite at (-2, 5) has its centre at pixel (30, 50), and the quad at (2, -5) has its
    // centre at (70, 150).
    ExpectColorNear(ScreenAt(30, 50), RED, 1e-3f);
    ExpectColorNear(ScreenAt(70, 150), BLUE, 1e-3f);
    {
        SCOPED_TRACE("the canvas shows the render texture");
        ExpectColorNear(ScreenAt(50, 100), GREEN, 2e-2f);
    }
    // The line runs at world y -9, which is row 190.
    ExpectColorNear(ScreenAt(50, 190), BLACK, 1e-2f);
    EXPECT_GT(FindInk(render->screen(), WHITE).count, 0);
    // The canvas camera has no tag in the file, so the tagged camera has to be the main one.
    EXPECT_EQ(Camera::main(), GameObject::Find("Main Camera")->GetComponent<Camera>());
}

TEST_F(RendererTest, BadArtLogsOnceAndShowsThePlaceholder) {
    // The text breaks off inside an attribute, so it is not well-formed XML.
    Write("art/broken.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect width=");
    // The eight signature bytes are right and what follows is not a chunk, so a check of the
    // signature alone would let this file through.
    Write("art/broken.png", "\x89PNG\r\n\x1a\nnot really");
    Write("art/bomb.png", [] {
        // The header declares 10,000,000,000 pixels, about 40 GB as RGBA, while the file itself is
        // tiny. The string is built from iterators because the bytes contain zeros, where a C
        // string would end.
        const auto bytes = PngWithHeader(100000, 100000);
        return std::string(bytes.begin(), bytes.end());
    }());
    struct Case {
        const char* path;
        const char* logged;  // part of the one line that names the problem
    };
    const Case cases[] = {
        {"art/missing.svg", "art/missing.svg"},
        {"art/broken.svg", "art/broken.svg"},
        {"art/broken.png", "art/broken.png"},
        {"art/bomb.png", "art/bomb.png"},
    };
    MakeCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The capture starts before the sprite is loaded, and a new one is made for each case so
        // that errors are not added up across cases.
        LogCapture log;
        SpriteRenderer& sprite = MakeSprite(c.path, {0, 0, 0}, {4, 4});
        // The error belongs to the load: it is expected before a frame has been drawn.
        EXPECT_EQ(log.Count(LogLevel::error), 1u) << log.Dump();
        EXPECT_TRUE(log.Contains(LogLevel::error, c.logged)) << log.Dump();
        EXPECT_TRUE(sprite.sprite->isPlaceholder());
        Frame();
        Frame();
        EXPECT_EQ(log.Count(LogLevel::error), 1u) << "drawing it does not log again\n"
                                                  << log.Dump();
        // The checker shows magenta and black squares where the art would be.
        bool magenta = false, black = false;
        // The sprite covers columns 30 to 69. The row is searched for both colours because the
        // place and size of the squares are not fixed here.
        for (int x = 31; x < 70; ++x) {
            const Color p = ScreenAt(x, 100);
            magenta = magenta || (p.r > 0.9f && p.g < 0.1f && p.b > 0.9f);
            black = black || (p.r < 0.1f && p.g < 0.1f && p.b < 0.1f);
        }
        EXPECT_TRUE(magenta && black);
        // Removed at once, so the next case's sprite is not drawn together with this one.
        world->DestroyImmediate(&sprite.gameObject());
    }
}

TEST_F(RendererTest, VectorArtThatFailsToRenderIsThePlaceholderAndIsNotRenderedAgain) {
    // Reads as SVG; rendering it fails (cairo runs out of memory, or the budget refuses it).
    Write("art/skewed.svg", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32">)~"
                            R"~(<path d="M0 0 L10 10" transform="skewX(90)" stroke="black")~"
                            R"~( stroke-linecap="round" stroke-dasharray="1 1"/></svg>)~");
    MakeCamera();
    LogCapture log;
    SpriteRenderer& sprite = MakeSprite("art/skewed.svg", {0, 0, 0}, {4, 4});
    EXPECT_FALSE(sprite.sprite->isPlaceholder()) << "it fails only when drawn";
    for (int i = 0; i < 5; ++i) Frame();
    // A new size would normally call for a new render. Ten of them in a row check that the failure
    // is remembered for the art and not just for one size.
    for (int i = 0; i < 10; ++i) {
        sprite.size = {4.0f + i * 0.3f, 4.0f + i * 0.3f};
        Frame();
    }
    sprite.size = {4, 4};
    Frame();
    EXPECT_EQ(sprite.sprite->renderCount(), 1) << "a failed render is not tried again";
    EXPECT_TRUE(sprite.sprite->isPlaceholder());
    // One line in the log for 16 frames, although the sprite was asked for at several sizes.
    EXPECT_EQ(log.Count(LogLevel::error), 1u) << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::error, "art/skewed.svg")) << log.Dump();
    bool magenta = false;
    for (int x = 31; x < 70; ++x) {
        const Color p = ScreenAt(x, 100);
        magenta = magenta || (p.r > 0.9f && p.g < 0.1f && p.b > 0.9f);
    }
    EXPECT_TRUE(magenta) << "the placeholder is drawn where the art would be";
}

// A large render is drawn on the preparing thread; a quarter-size render stands in for a
// fixed number of requests, so repeatable runs show the same pictures in the same frames.
TEST(SpritePreparingTest, LargeArtStandsInAtAQuarterThenIsSwappedForTheExactRender) {
    const std::string svg = R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="5" height="10" fill="#ff0000"/></svg>)~";
    // The switch sets how finished pictures are taken: after a fixed number of requests, or as
    // soon as they are ready. Each mode gets a new sprite, so nothing kept in the first round
    // helps the second.
    for (const bool whenReady : {false, true}) {
        SCOPED_TRACE(whenReady ? "taken when ready" : "taken at a fixed request");
        SetSpritePreparedTakeWhenReady(whenReady);
        auto sprite = Sprite::FromSvg(SvgArt::Parse(
            {reinterpret_cast<const uint8_t*>(svg.data()), svg.size()}, "halves.svg"));
        std::vector<int> widths;
        // Taken when ready waits on the preparing thread, which a loaded machine may hold
        // back for long: the bound is generous, the fixed-request path needs none.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int i = 0; whenReady ? std::chrono::steady_clock::now() < giveUp : i < SPRITE_PREPARE_ASKS + 2; ++i) {
            const Sprite::Raster r = sprite->RasterFor(512, 512);
            ASSERT_NE(r.picture, nullptr);
            widths.push_back(r.picture->Width());
            if (whenReady && widths.back() == 512) break;
            if (whenReady) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Taken when ready, a thread that finishes before the first ask needs no stand-in.
        const bool stoodIn = widths.front() != 512;
        if (!whenReady || stoodIn) {
            EXPECT_EQ(widths.front(), 128) << "the stand-in is a quarter of the size";
        }
        EXPECT_EQ(widths.back(), 512);
        if (!whenReady) {
            EXPECT_EQ(std::count(widths.begin(), widths.end(), 128), SPRITE_PREPARE_ASKS);
        }
        const int renders = stoodIn ? 2 : 1;
        EXPECT_EQ(sprite->renderCount(), renders);
        const Sprite::Raster exact = sprite->RasterFor(512, 512);
        EXPECT_EQ(exact.picture->Width(), 512);
        // The red part fills the left half of the art, so column 100 of 512 is red and column 400
        // is clear.
        EXPECT_GT(exact.picture->GetPixel(100, 256).r, 0.99f);
        EXPECT_EQ(exact.picture->GetPixel(400, 256).a, 0.0f);
        EXPECT_EQ(sprite->renderCount(), renders) << "kept once taken";
        // Another size in passing makes do with what is kept; held steady it is prepared too.
        EXPECT_EQ(sprite->RasterFor(600, 600, false).picture->Width(), 512);
        EXPECT_EQ(sprite->renderCount(), renders);
    }
    // The setting outlives this test, so it is put back to the fixed mode for the tests that
    // follow.
    SetSpritePreparedTakeWhenReady(false);
}

// Art readied for a scene to come is taken whole by the first steady request of its size, so
// the scene's first frames need no stand-in and render nothing; other sizes, and a size met in
// passing (a zoom), go the usual way.
TEST(SpritePreparingTest, ArtReadiedAheadIsWholeFromTheFirstRequestOfItsSize) {
    const std::string svg = R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="5" height="10" fill="#ff0000"/></svg>)~";
    // A new sprite for each case, so that the render count starts at 0 and nothing is kept yet.
    const auto art = [&] {
        return Sprite::FromSvg(
            SvgArt::Parse({reinterpret_cast<const uint8_t*>(svg.data()), svg.size()}, "halves.svg"));
    };
    struct Case {
        const char* what;
        int readied, asked;
        bool steady;
        int firstWidth;  // of the picture handed out for the first request
    };
    const Case cases[] = {
        {"large, asked at its size", 512, 512, true, 512},
        {"large, asked at another size", 600, 512, true, 128},
        {"large, met in passing", 512, 512, false, 128},
        {"small, asked at its size", 200, 200, true, 200},
        {"small, met in passing", 200, 200, false, 216},  // the next quarter octave, 2^7.75
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sprite = art();
        sprite->PrepareAhead(c.readied, c.readied);
        EXPECT_EQ(sprite->renderCount(), 0) << "nothing is drawn on this thread";
        const Sprite::Raster first = sprite->RasterFor(c.asked, c.asked, c.steady);
        ASSERT_NE(first.picture, nullptr);
        EXPECT_EQ(first.picture->Width(), c.firstWidth);
        // The picture itself is looked at just where the readied render was used. The samples are
        // at a fifth and four fifths of the width, one in the red half and one in the clear half.
        if (c.firstWidth == c.asked) {
            EXPECT_EQ(sprite->renderCount(), 1) << "the readied render, nothing more";
            EXPECT_GT(first.picture->GetPixel(c.asked / 5, c.asked / 2).r, 0.99f);
            EXPECT_EQ(first.picture->GetPixel(c.asked * 4 / 5, c.asked / 2).a, 0.0f);
            EXPECT_EQ(sprite->RasterFor(c.asked, c.asked).picture, first.picture) << "kept";
        }
    }
    // Readying what is kept or being readied already starts nothing more.
    auto sprite = art();
    // The second call may find the first render still under way, and the one after the request
    // finds it kept. The count of 1 at the end shows that neither started another.
    sprite->PrepareAhead(512, 512);
    sprite->PrepareAhead(512, 512);
    EXPECT_EQ(sprite->RasterFor(512, 512).picture->Width(), 512);
    sprite->PrepareAhead(512, 512);
    EXPECT_EQ(sprite->RasterFor(512, 512).picture->Width(), 512);
    EXPECT_EQ(sprite->renderCount(), 1);
}

// A scene being prepared readies each large sprite at the size the main camera will show it:
// its own camera's, else the one on screen; through scaled and turned parents; not when the
// renderer is hidden. Its first frame then draws the whole picture, with no stand-in made.
TEST_F(RendererTest, PreparingASceneReadiesItsLargeArtAtTheSizeItWillShow) {
    Write("art/big.svg", SquareSvg("#00ff00", 50));
    MakeCamera({0, 0, -10}, 10);  // 10 pixels a unit on screen
    struct Case {
        const char* what;
        std::string objects;
        bool readied;
        int width, height;  // on screen
        bool ownCamera = false;
    };
    // An orthographic size of 5 shows 10 units over 200 pixels, 20 pixels a unit, so the 15 unit
    // sprite of this case is 300 pixels wide.
    const std::string ownCamera = R"({"name": "Own Camera", "tag": "MainCamera",
        "components": [{"type": "Camera", "fields": {"orthographicSize": 5}}]}, )";
    // In the turned case the scales multiply: 10 * 1.5 * 2 = 30 units and 12 * 1 * 3 = 36, or 300
    // by 360 pixels. The art is square, so it is rendered as a square of the same area, and the
    // root of 108000 is about 329. In the case without a size, 50 pixels at 100 per unit are 0.5
    // units, and 60 times that is 30 units or 300 pixels.
    const Case cases[] = {
        {"the camera on screen", R"({"name": "Art", "components": [{"type": "SpriteRenderer",
             "fields": {"sprite": "art/big.svg", "size": [30, 30]}}]})", true, 300, 300},
        {"the scene's own camera", ownCamera + R"({"name": "Art", "components": [{"type": "SpriteRenderer",
             "fields": {"sprite": "art/big.svg", "size": [15, 15]}}]})", true, 300, 300, true},
        {"a scaled and turned parent", R"({"name": "Parent", "transform": {"scale": [2, 3, 1],
             "rotation": [0, 0, 90]}, "children": [{"name": "Art", "transform": {"scale": [1.5, 1, 1]},
             "components": [{"type": "SpriteRenderer", "fields": {"sprite": "art/big.svg", "size": [10, 12]}}]}]})",
         true, 329, 329},
        {"the art's own size", R"({"name": "Art", "transform": {"scale": [60, 60, 1]}, "components": [{"type": "SpriteRenderer",
             "fields": {"sprite": "art/big.svg"}}]})", true, 300, 300},
        {"a hidden object", R"({"name": "Art", "active": false, "components": [{"type": "SpriteRenderer",
             "fields": {"sprite": "art/big.svg", "size": [30, 30]}}]})", false, 300, 300},
    };
    GameObject* screenCamera = GameObject::Find("Main Camera");
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string scene = R"({"objects": [)" + c.objects + "]}";
        const detail::CompileResult compiled = detail::CompileText(
            scene, "scenes/prepared" + std::to_string(index++) + ".json", detail::FileKind::scene, content);
        ASSERT_TRUE(compiled.plan) << compiled.errors.front();
        // This runs before the scene is loaded into the World, so the sizes have to come from the
        // plan and the camera, not from live objects.
        detail::PreloadPlanAssets(*compiled.plan, 0, [] { return true; });
        std::string error;
        // The library hands out the same sprite that the preload and the scene use, so its render
        // count covers both. It is returned without its type, hence the cast.
        auto sprite = std::static_pointer_cast<Sprite>(
            AssetLibrary::Instance().Load(typeid(Sprite), "art/big.svg", error));
        ASSERT_TRUE(sprite) << error;
        EXPECT_EQ(sprite->renderCount(), 0) << "a large render is readied on the preparing thread";
        SceneLoadOptions options;
        options.contentFolder = content;
        const SceneLoadResult result = LoadSceneText(*world->ActiveScene(), scene, options);
        ASSERT_TRUE(result.ok()) << result.errors.front();
        // A hidden object shown later is drawn as any art never readied is.
        for (GameObject* root : world->ActiveScene()->GetRootGameObjects()) root->SetActive(true);
        // A scene with its own camera is drawn through that one alone. The screen camera comes
        // back right after the frame, as the next case is prepared against it.
        screenCamera->SetActive(!c.ownCamera);
        Frame();
        screenCamera->SetActive(true);
        const int w = c.readied ? c.width : 300, h = c.readied ? c.height : 300;
        EXPECT_EQ(sprite->PeekRaster(w, h).picture != nullptr, c.readied) << "drawn whole";
        // Art that was not readied has its quarter-size picture after one frame and not the exact
        // one; readied art is the other way round. Both come to one render, so the count alone
        // would not tell them apart.
        EXPECT_EQ(sprite->PeekRaster(w / 4, h / 4).picture != nullptr, !c.readied) << "a stand-in";
        EXPECT_EQ(sprite->renderCount(), 1);
        // The screen camera is kept for the next case. The rest goes, and the library is emptied
        // so that the next case loads a new sprite that has drawn nothing.
        for (GameObject* root : world->ActiveScene()->GetRootGameObjects())
            if (root != screenCamera) world->DestroyImmediate(root);
        AssetLibrary::Instance().Clear();
    }
}

// A scene being prepared lays its labels out at the size they will show, so a label's first
// frame shapes its text once, not once more for each try of fitting and balancing it.
TEST_F(RendererTest, PreparingASceneLaysItsLabelsOutAhead) {
    MakeCamera({0, 0, -10}, 10);
    struct Case {
        const char* what;
        const char* text;
        bool prepared;
    };
    // The texts differ, so the second label cannot profit from a layout made for the first.
    const Case cases[] = {
        {"prepared", "Inky is so proud of you", true},
        {"not prepared", "The mole is so proud of you", false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string scene = R"({"objects": [{"name": "Label", "components": [{"type": "TextLabel",
            "fields": {"text": ")" + std::string(c.text) +
                                  R"(", "fontSize": 2, "boxSize": [8, 5], "bold": true, "balanceLines": true}}]}]})";
        if (c.prepared) {
            const detail::CompileResult compiled = detail::CompileText(
                scene, "scenes/labels" + std::to_string(index++) + ".json", detail::FileKind::scene, content);
            ASSERT_TRUE(compiled.plan) << compiled.errors.front();
            detail::PreloadPlanAssets(*compiled.plan, 0, [] { return true; });
        }
        SceneLoadOptions options;
        options.contentFolder = content;
        const SceneLoadResult result = LoadSceneText(*world->ActiveScene(), scene, options);
        ASSERT_TRUE(result.ok()) << result.errors.front();
        // The counter runs on through the tests, so just the difference over this one frame says
        // something.
        const int64_t before = TextShapingCount();
        Frame();
        const int64_t shaped = TextShapingCount() - before;
        if (c.prepared)
            EXPECT_EQ(shaped, 1);
        else
            EXPECT_GT(shaped, 2) << "a fit and a balance to find";
        EXPECT_GT(Ink().count, 50);
        // Without this the next case would draw two labels, and the count would not be for its own
        // alone.
        world->DestroyImmediate(GameObject::Find("Label"));
    }
}

// What the camera asks before drawing: the picture a sprite would hand out, if it keeps it
// already, found without rendering or keeping anything.
TEST(SpritePeekTest, PeekingFindsOnlyWhatIsKeptAndChangesNothing) {
    // Both arts are 10 by 20. The first is filled to its edges and the second leaves its right
    // half clear.
    const std::string full = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="20"><rect width="10" height="20" fill="#00f"/></svg>)";
    const std::string half = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="20"><rect width="5" height="20" fill="#00f"/></svg>)";
    for (const auto& [svg, opaque] : {std::pair{full, true}, {half, false}}) {
        SCOPED_TRACE(opaque ? "opaque art" : "half clear art");
        auto sprite = Sprite::FromSvg(
            SvgArt::Parse({reinterpret_cast<const uint8_t*>(svg.data()), svg.size()}, "art.svg"));
        // Asked before a render exists, the peek has to come back empty and must not start one.
        EXPECT_EQ(sprite->PeekRaster(30, 60).picture, nullptr);
        EXPECT_EQ(sprite->renderCount(), 0);
        const Sprite::Raster r = sprite->RasterFor(30, 60);
        const Sprite::Kept kept = sprite->PeekRaster(30, 60);
        // The same picture object is expected, not an equal copy.
        EXPECT_EQ(kept.picture, r.picture);
        ASSERT_NE(kept.opacity, nullptr);
        Picture target = Picture::Create(30, 60);
        DrawSurface surface(target);
        // The picture is exactly as large as the target and lies at its origin, so the answer
        // depends on the clear pixels alone.
        EXPECT_EQ(surface.PictureCoversTarget(*kept.picture, {}, 1.0f, *kept.opacity), opaque);
        EXPECT_EQ(kept.opacity->opaque, opaque ? 1 : 0) << "kept with the picture";
        // Stretched to another shape, the art is rendered at its own shape with as many pixels.
        EXPECT_EQ(sprite->PeekRaster(60, 30).picture, r.picture);
        // A picture of another size is kept, but a peek does not offer it as the nearest match.
        EXPECT_EQ(sprite->PeekRaster(40, 80).picture, nullptr);
        const Sprite::Raster larger = sprite->RasterFor(40, 80);
        EXPECT_EQ(sprite->PeekRaster(40, 80).picture, larger.picture);
        // One render for 30 by 60 and one for 40 by 80; the peeks added none.
        EXPECT_EQ(sprite->renderCount(), 2);
    }
    // From here on the sprite is made of pixels and not of vector art, so there is nothing to
    // render, though a much smaller size calls for a reduced copy.
    Picture picture = Picture::Create(64, 32, PictureFormat::rgba32, Color{1, 0, 0, 1});
    auto sprite = Sprite::FromPicture(std::move(picture), "red");
    EXPECT_NE(sprite->PeekRaster(64, 32).opacity, nullptr);
    EXPECT_EQ(sprite->PeekRaster(60, 30).picture, sprite->RasterFor(60, 30).picture)
        << "drawn from its own pixels";
    // 16 by 8 is a quarter of the 64 by 32 original. The reduced copy is made by the request
    // below, and after that the peek finds it.
    EXPECT_EQ(sprite->PeekRaster(16, 8).picture, nullptr) << "a reduced copy not made yet";
    const Sprite::Raster reduced = sprite->RasterFor(16, 8);
    EXPECT_EQ(reduced.picture->Width(), 16);
    EXPECT_EQ(sprite->PeekRaster(16, 8).picture, reduced.picture);
}

// A renderer that says what the surface was doing when it was asked to draw.
class ProbeRenderer final : public Renderer {
public:
    // Counts the calls, so a test can tell a renderer that was asked to draw while hidden from one
    // that was skipped.
    int calls = 0;
    bool discarding = false;
    void Render(RenderContext& context) override {
        ++calls;
        // Holds the answer of the latest call alone, so a test reads it after the frame it asks
        // about.
        discarding = context.surface.discarding();
    }
};

TEST_F(RendererTest, AnOpaqueBackdropHidesWhatIsUnderItWhichStillKeepsUp) {
    Write("art/red.svg", SquareSvg("#ff0000"));
    Write("art/blue.svg", SquareSvg("#0000ff"));
    MakeCamera();
    SpriteRenderer& under = MakeSprite("art/red.svg", {0, 0, 0}, {2, 2}, "Under");
    auto* probe = GameObject::Create("Probe")->AddComponent<ProbeRenderer>();
    // Order 1 puts the probe between the sprite at 0 and the backdrop at 5, so it sees the surface
    // as it is for things under the backdrop.
    probe->sortingOrder = 1;
    // 110x210 pixels over the 100x200 screen.
    SpriteRenderer& backdrop = MakeSprite("art/blue.svg", {0, 0, 0}, {11, 21}, "Backdrop");
    backdrop.sortingOrder = 5;
    auto allBlue = [&] {
        for (int y = 0; y < SCREEN_H; y += 7)
            for (int x = 0; x < SCREEN_W; x += 3)
                if (ScreenAt(x, y) != BLUE) return false;
        // The grid's last row is 196, so the bottom right corner is looked at separately. The
        // colours are compared exactly, as a covering backdrop leaves nothing of what lies
        // beneath.
        return ScreenAt(SCREEN_W - 1, SCREEN_H - 1) == BLUE;
    };
    Frame();  // the backdrop's picture is made in this frame: nothing is known to cover yet
    EXPECT_FALSE(probe->discarding);
    EXPECT_TRUE(allBlue());
    // The backdrop's picture is now kept from the frame before and can be found to cover the whole
    // screen before drawing starts.
    Frame();
    EXPECT_TRUE(probe->discarding);
    // Two frames and two calls: what is hidden is still asked to draw, and its drawing is dropped.
    EXPECT_EQ(probe->calls, 2);
    EXPECT_TRUE(allBlue());
    EXPECT_TRUE(under.isVisible()) << "hidden behind, not culled";
    // Hidden, the sprite still follows its size, so it shows right when uncovered.
    under.size = {4, 4};
    // Several frames at one size, so that the sprite counts as steady and gets its exact render of
    // 40 by 40.
    Frame();
    Frame();
    Frame();
    EXPECT_TRUE(probe->discarding);
    EXPECT_TRUE(allBlue());
    EXPECT_NE(under.sprite->PeekRaster(40, 40).picture, nullptr);
    const int renders = under.sprite->renderCount();
    // A half-clear backdrop no longer covers, so what is under it has to be drawn again, in this
    // very frame.
    backdrop.color.a = 0.5f;
    Frame();
    EXPECT_FALSE(probe->discarding);
    EXPECT_EQ(under.sprite->renderCount(), renders) << "its exact render was made while hidden";
    const Color middle = ScreenAt(50, 100);
    // Half of the blue over the full red beneath gives 0.5 of each.
    EXPECT_NEAR(middle.r, 0.5f, 0.01f);
    EXPECT_NEAR(middle.b, 0.5f, 0.01f);
    // Opaque but narrower than the screen: the camera still clears what the backdrop leaves.
    backdrop.color.a = 1;
    // 9 units are 90 pixels, columns 5 to 94, so column 2 shows the camera's white.
    backdrop.size = {9, 21};
    Frame();
    Frame();
    EXPECT_FALSE(probe->discarding);
    EXPECT_EQ(ScreenAt(2, 100), WHITE);
    EXPECT_EQ(ScreenAt(50, 100), BLUE);
}

TEST_F(RendererTest, ScenesWithABadSpriteStillLoad) {
    const std::string scene = R"({"objects": [{"name": "S", "components": [
        {"type": "SpriteRenderer", "fields": {"sprite": "art/nowhere.png"}}]}]})";
    SceneLoadOptions options;
    options.contentFolder = content;
    LogCapture log;
    const SceneLoadResult result = LoadSceneText(*world->ActiveScene(), scene, options);
    // A sprite that cannot be read is reported in the log and does not count as a failure of the
    // scene.
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(log.Contains(LogLevel::error, "art/nowhere.png"));
}

TEST_F(RendererTest, TextWithoutGlyphsWarnsOnceAndDrawsBoxes) {
    MakeCamera();
    GameObject* g = GameObject::Create("Label");
    auto* label = g->AddComponent<TextLabel>();
    label->text = "\U0010FFFD\U0010FFFD";  // private use: no font has these
    label->fontSize = 2;
    label->color = BLACK;
    // The capture starts before the first frame, as the warning is expected from drawing and not
    // from setting the text.
    LogCapture log;
    Frame();
    Frame();
    // Counts the characters of the text and does not add up over frames: two characters drawn
    // twice are still 2, and they share one warning.
    EXPECT_EQ(label->missingGlyphs(), 2);
    EXPECT_EQ(log.Count(LogLevel::warning), 1u) << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::warning, "no installed font")) << log.Dump();
    EXPECT_GT(Ink().count, 20) << "the missing characters still show, as boxes";
}

}  // namespace
}  // namespace Engine::RenderTesting
