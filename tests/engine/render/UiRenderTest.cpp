// The UI canvases over the world: images (plain, filled, with art), canvas group alpha, the
// pressed look of a button, text; and touches reaching the world through the main camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Transform.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/TouchArea.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/TextLabel.h"
#include "engine/render/Texture.h"
#include "engine/timeline/VirtualCamera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextureImage.h"
#include "tests/engine/render/RenderTestUtil.h"
#include "tests/engine/render/RendererFixture.h"

namespace Engine::RenderTesting {
namespace {

// Gives every test a black screen and a canvas measured in pixels, so expected positions can be
// worked out by hand. The camera's size of 10 is half the view's height, which makes 10 pixels per
// world unit on the 200 pixel high screen. ScreenAt counts rows from the top, while touches and
// raycasts count from the bottom.
class UiRenderTest : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        MakeCamera({0, 0, -10}, 10, BLACK);
        GameObject* root = GameObject::Create("Canvas");
        canvas = root->AddComponent<UI::Canvas>();
        canvas->scaleWithScreenSize = false;  // one canvas unit per pixel
    }
    // A 40x40 element centred on the screen (pixels 30..69 across, 80..119 down).
    GameObject* Element(const std::string& name, Transform* parent = nullptr) {
        // Without a parent the element goes straight under the canvas. Only the size is set, so
        // the centring comes from RectTransform's defaults, and a child of another element shares
        // its centre.
        GameObject* g = GameObject::Create(name, parent ? parent : &canvas->transform());
        auto* rect = g->AddComponent<UI::RectTransform>();
        rect->sizeDelta = {40, 40};
        return g;
    }
    // Belongs to the root object made in SetUp, and Element falls back on it as parent, so it must
    // be set before the first element is made.
    UI::Canvas* canvas = nullptr;
};

TEST_F(UiRenderTest, ImagesDrawOverTheWorldWithArtOrTheirColour) {
    Write("art/white.svg", SquareSvg("#ffffff"));
    auto* plain = Element("Plain")->AddComponent<UI::Image>();
    plain->color = RED;
    Frame();
    ExpectColorNear(ScreenAt(50, 100), RED, 1e-3f);
    ExpectColorNear(ScreenAt(10, 10), BLACK, 1e-3f);
    // The bounds include both end pixels: 30 to 69 is 40 columns, exactly the element's width.
    const InkBounds ink = FindInk(render->screen(), BLACK);
    EXPECT_EQ(ink.left, 30);
    EXPECT_EQ(ink.right, 69);
    EXPECT_EQ(ink.top, 80);
    EXPECT_EQ(ink.bottom, 119);

    // White art leaves the colour as it is when the two are multiplied, so pure green shows that
    // the art was both loaded and tinted.
    plain->sprite = "art/white.svg";
    plain->color = {0, 1, 0, 1};
    Frame();
    ExpectColorNear(ScreenAt(50, 100), GREEN, 1e-3f);
    plain->gameObject().SetActive(false);
    Frame();
    ExpectColorNear(ScreenAt(50, 100), BLACK, 1e-3f);
}

TEST_F(UiRenderTest, FilledImagesShowTheirFillOnly) {
    auto* image = Element("Fill")->AddComponent<UI::Image>();
    image->type = UI::ImageType::filled;
    struct Case {
        const char* name;
        UI::FillMethod method;
        int origin;
        float amount;
        bool topLeft, topRight, bottomLeft, bottomRight;  // quarters of the element that show
    };
    // The element is cut at its centre, (50, 100). A quarter turn clockwise from the top uncovers
    // the top right; three quarters go on through the bottom right and bottom left, leaving only
    // the top left empty.
    const Case cases[] = {
        {"horizontal half from the left", UI::FillMethod::horizontal, 0, 0.5f, true, false, true,
         false},
        {"horizontal half from the right", UI::FillMethod::horizontal, 1, 0.5f, false, true, false,
         true},
        {"radial quarter from the top, clockwise", UI::FillMethod::radial360, 2, 0.25f, false, true,
         false, false},
        {"radial three quarters from the top", UI::FillMethod::radial360, 2, 0.75f, false, true,
         true, true},
        {"nothing", UI::FillMethod::radial360, 0, 0.0f, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillAmount = c.amount;
        Frame();
        // The image keeps its default colour, so this counts on that colour having strong red
        // against the black behind. The four points lie near the middle of their quarters, well
        // away from any edge of the fill.
        auto shows = [&](int x, int y) { return ScreenAt(x, y).r > 0.5f; };
        EXPECT_EQ(shows(38, 88), c.topLeft);
        EXPECT_EQ(shows(61, 88), c.topRight);
        EXPECT_EQ(shows(38, 111), c.bottomLeft);
        EXPECT_EQ(shows(61, 111), c.bottomRight);
    }
}

TEST_F(UiRenderTest, CanvasGroupAlphaMultipliesIntoEveryGraphicBelow) {
    GameObject* panel = Element("Panel");
    auto* group = panel->AddComponent<UI::CanvasGroup>();
    // The panel has no graphic of its own, so whatever is seen comes from the child. White at half
    // alpha over black gives 0.5 in each colour channel.
    group->alpha = 0.5f;
    auto* image = Element("Image", &panel->transform())->AddComponent<UI::Image>();
    image->color = {1, 1, 1, 1};
    Frame();
    ExpectColorNear(ScreenAt(50, 100), {0.5f, 0.5f, 0.5f, 1}, 2.0f / 255);
    group->alpha = 0;
    Frame();
    ExpectColorNear(ScreenAt(50, 100), BLACK, 1e-3f);
}

TEST_F(UiRenderTest, AButtonShowsItsPressedLookWhileHeld) {
    GameObject* g = Element("Button");
    auto* image = g->AddComponent<UI::Image>();
    image->color = WHITE;
    g->AddComponent<UI::Button>();
    // Asking for the event system puts it in the world before the first step, so that the scripted
    // touch can reach the button.
    world->Subsystem<EventSystem>();
    ScriptedInput& script = world->Subsystem<Input>().UseScript();
    // Screen positions count from the bottom: the button's centre is (50, 100).
    script.TouchDown(5, 0, {50, 100});
    script.TouchUp(30, 0, {50, 100});
    // The script goes by frame number: the touch goes down at 5 and up at 30. Steps of 3, 20 and
    // 30 look at the button before the touch, while it is held, and well after it is let go.
    world->Step(3);
    ExpectColorNear(ScreenAt(50, 100), WHITE, 1e-3f);
    world->Step(20);  // held past the colour fade
    ExpectColorNear(ScreenAt(50, 100), {0.78f, 0.78f, 0.78f, 1}, 2.0f / 255);
    world->Step(30);  // released: pressing selected it, so it shows the selected look
    ExpectColorNear(ScreenAt(50, 100), {0.96f, 0.96f, 0.96f, 1}, 2.0f / 255);
}

TEST_F(UiRenderTest, TextLabelsDrawInsideTheirRectangle) {
    GameObject* g = Element("Label");
    // Widens the element to 80 pixels, so the label may use columns 10 to 90, the limits checked
    // below.
    g->GetComponent<UI::RectTransform>()->sizeDelta = {80, 40};
    auto* text = g->AddComponent<UI::Text>();
    text->text = "Tap";
    text->fontSize = 20;
    text->color = WHITE;
    text->alignment = UI::TextAnchor::middleCenter;
    Frame();
    const InkBounds ink = FindInk(render->screen(), BLACK);
    // Enough ink has to be found first, as the bounds mean nothing for an empty screen.
    EXPECT_GT(ink.count, 40);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 90);
    EXPECT_GE(ink.top, 80);
    EXPECT_LE(ink.bottom, 120);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 50, 4);
}

// A label fading and changing colour is drawn as a label made in that colour would be, in UI
// text and in world text alike.
TEST_F(UiRenderTest, ARecolouredLabelDrawsAsANewOneInItsColour) {
    const auto uiLabel = [&](Color color) {
        GameObject* g = Element("Label");
        g->GetComponent<UI::RectTransform>()->sizeDelta = {80, 40};
        auto* text = g->AddComponent<UI::Text>();
        text->text = "Tap me";
        text->fontSize = 20;
        text->color = color;
        return g;
    };
    const auto worldLabel = [&](Color color) {
        GameObject* g = GameObject::Create("World label");
        // Five units down is 50 pixels, which puts this label around row 150, below the UI label's
        // rows 80 to 120. Both kinds can then be compared in one picture.
        g->transform().SetPosition({0, -5, 0});
        auto* label = g->AddComponent<TextLabel>();
        label->text = "Tap me";
        label->fontSize = 2;
        label->color = color;
        return g;
    };
    // Differs from white in both colour and alpha, so one comparison covers recolouring and
    // fading.
    const Color faded{1.0f, 0.2f, 0.2f, 0.5f};
    GameObject* ui = uiLabel(WHITE);
    GameObject* inWorld = worldLabel(WHITE);
    Frame();
    // A copy is needed because later frames draw the screen anew.
    const Picture white = render->screen().Clone();
    ui->GetComponent<UI::Text>()->color = faded;
    inWorld->GetComponent<TextLabel>()->color = faded;
    Frame();
    const Picture recoloured = render->screen().Clone();
    world->Destroy(ui);
    world->Destroy(inWorld);
    // A frame passes between destroying the old labels and making new ones, so that the last
    // picture holds the new ones alone.
    Frame();
    uiLabel(faded);
    worldLabel(faded);
    Frame();
    // Exact equality, with no tolerance: a recoloured label may not differ from a new one even by
    // rounding.
    EXPECT_EQ(recoloured.GetPixels(), render->screen().GetPixels());
    // Guards against an empty success: if no label were drawn, or colour were ignored everywhere,
    // the check above would pass too.
    EXPECT_NE(recoloured.GetPixels(), white.GetPixels());
}

// A sheet of 4 x 2 cells of 10 pixels, each its own colour, cell 0 at the top-left.
const Color SHEET_COLOURS[8] = {RED, GREEN, BLUE, WHITE, {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1},
                                {0.5f, 0.5f, 0.5f, 1}};

Picture SheetPicture() {
    Picture sheet = Picture::Create(40, 20);
    for (int frame = 0; frame < 8; ++frame) {
        // Cells are numbered from the top but pixel rows from the bottom, so the row is turned
        // over. Cell 5 has column 1 and lower row 0, starting at (10, 0); cell 0 starts at (0,
        // 10).
        const int x0 = (frame % 4) * 10, y0 = (1 - frame / 4) * 10;  // pixel rows from the bottom
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) sheet.SetPixel(x0 + x, y0 + y, SHEET_COLOURS[frame]);
    }
    return sheet;
}

TEST_F(UiRenderTest, TextureImagesShowTheCellOfTheirSheetOverTheWholeRectangle) {
    auto* image = Element("Sheet")->AddComponent<UI::TextureImage>();
    image->texture = std::make_shared<Texture>(SheetPicture(), "sheet");
    Frame();  // the whole sheet: its left half on the left of the element
    // The 40x20 sheet is stretched over 40x40 pixels. The point (33, 83) falls in the first column
    // and upper row, cell 0; (66, 116) falls in the last column and lower row, cell 7, the grey
    // one.
    ExpectColorNear(ScreenAt(33, 83), RED, 1e-3f);
    ExpectColorNear(ScreenAt(66, 116), {0.5f, 0.5f, 0.5f, 1}, 2.0f / 255);
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // One cell is a quarter of the sheet's width and half its height. It has to fill the whole
        // element, so all four points below must show the same colour.
        image->uvRect = UI::SheetCell(frame, 4, 2);
        Frame();
        // Inside the element, away from its edges where the stretched cell blends with black.
        for (auto [x, y] : {std::pair{33, 83}, {50, 100}, {66, 116}, {33, 116}})
            ExpectColorNear(ScreenAt(x, y), SHEET_COLOURS[frame], 2.0f / 255);
        // The stretched cell must not spill out of the element.
        ExpectColorNear(ScreenAt(10, 10), BLACK, 1e-3f);
    }
}

TEST_F(UiRenderTest, TextureImagesFollowTheirTexturesPixelsAndDrawNothingWithout) {
    auto* image = Element("Picture")->AddComponent<UI::TextureImage>();
    Frame();
    ExpectColorNear(ScreenAt(50, 100), BLACK, 1e-3f);  // no texture yet: no coloured box either

    auto texture = std::make_shared<Texture>(Picture::Create(4, 4, PictureFormat::rgba32, RED));
    image->texture = texture;
    // The image's colour multiplies the texture as well: red 1 times 0.5 gives 0.5.
    image->color = {0.5f, 1, 1, 1};
    Frame();
    ExpectColorNear(ScreenAt(50, 100), {0.5f, 0, 0, 1}, 2.0f / 255);
    // The image still holds the same Texture object, so a new pointer cannot reveal the new
    // pixels. MarkChanged announces them and has to follow the replacement.
    texture->picture() = Picture::Create(4, 4, PictureFormat::rgba32, GREEN);
    texture->MarkChanged();
    image->color = WHITE;
    Frame();
    ExpectColorNear(ScreenAt(50, 100), GREEN, 2.0f / 255);
    image->texture = nullptr;
    Frame();
    ExpectColorNear(ScreenAt(50, 100), BLACK, 1e-3f);
}

TEST_F(UiRenderTest, PicturesArrivingAtRunTimeDecodeOrAreRefusedWithALine) {
    const std::vector<uint8_t> png = EncodePng(SheetPicture());
    auto decoded = Texture::Decode(png, "download.png");
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->width(), 40);
    EXPECT_EQ(decoded->height(), 20);
    EXPECT_FALSE(decoded->isPlaceholder());
    // Row 19 is the top row of a picture 20 high, so this pixel belongs to cell 0. It would be
    // another colour if decoding turned the picture upside down.
    ExpectColorNear(decoded->picture().GetPixel(0, 19), RED, 1e-3f);

    // The file's name says nothing about its format, so the PNG has to be recognised by its bytes.
    const std::filesystem::path file = content / "downloaded.bin";
    Write("downloaded.bin", std::string(png.begin(), png.end()));
    auto loaded = Texture::LoadFile(file);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->width(), 40);

    // Starts listening after the good pictures and before the bad ones, whose errors are checked
    // below.
    LogCapture capture;
    // Half of a real PNG has a valid beginning, so it fails further into decoding than the HTML
    // text does. Each refusal returns null and logs an error carrying the given name.
    std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
    EXPECT_EQ(Texture::Decode(truncated, "half.png"), nullptr);
    EXPECT_EQ(Texture::Decode(std::vector<uint8_t>{'<', 'h', 't', 'm', 'l', '>'}, "page.png"), nullptr);
    EXPECT_EQ(Texture::LoadFile(content / "missing.bin"), nullptr);
    EXPECT_TRUE(capture.Contains(LogLevel::error, "half.png")) << capture.Dump();
    EXPECT_TRUE(capture.Contains(LogLevel::error, "page.png")) << capture.Dump();
    EXPECT_TRUE(capture.Contains(LogLevel::error, "missing.bin")) << capture.Dump();
}

TEST_F(UiRenderTest, TouchesHitTheWorldThroughTheMainCamera) {
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    camera->transform().SetPosition({20, 30, -10});  // far from the input module's default view
    GameObject* target = GameObject::Create("Target");
    target->transform().SetPosition({21, 30, 0});
    target->AddComponent<TouchArea>()->radius = 0.5f;
    EventSystem& events = world->Subsystem<EventSystem>();
    EXPECT_EQ(world->Subsystem<Input>().screenSize(), Vec2(SCREEN_W, SCREEN_H))
        << "Input follows the screen";

    std::vector<RaycastResult> hits;
    // The camera looks at (20, 30), so this point is (21, 30) in the world, the target's centre.
    // The radius of 0.5 is 5 pixels, which is why the screen's centre, 10 pixels away, misses.
    events.RaycastAll({60, 100}, hits);  // 1 unit right of the centre: 10 pixels
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject, target);
    hits.clear();
    events.RaycastAll({50, 100}, hits);
    EXPECT_TRUE(hits.empty());

    // Clears bit 0 and keeps the others. The target was left on its default layer, 0, so the same
    // point that hit before must now miss.
    camera->cullingMask = ~1;  // the camera no longer sees layer 0
    events.RaycastAll({60, 100}, hits);
    EXPECT_TRUE(hits.empty());
    camera->cullingMask = -1;

    // A brain's live virtual camera lends its lens: size 20 halves the pixels per unit.
    auto* brain = camera->gameObject().AddComponent<CameraBrain>();
    GameObject* vcamObject = GameObject::Create("VCam");
    // Same place as the real camera, so only the lens changes the picture. At size 20 a unit is 5
    // pixels, and the target one unit to the right moves from column 60 to 55.
    vcamObject->transform().SetPosition({20, 30, -10});
    vcamObject->AddComponent<VirtualCamera>()->lens.orthographicSize = 20;
    // The brain needs a frame to take up the virtual camera before the lens can affect the
    // raycast.
    Frame();
    ASSERT_NE(brain->activeVirtualCamera(), nullptr);
    EXPECT_FLOAT_EQ(camera->currentOrthographicSize(), 20);
    events.RaycastAll({55, 100}, hits);
    ASSERT_EQ(hits.size(), 1u);

    // Removes the camera at once rather than later, and its brain with it, so neither pointer may
    // be used after this. Input must then fall back to the shared default camera, compared here by
    // address.
    world->DestroyImmediate(&camera->gameObject());
    EXPECT_EQ(&world->Subsystem<Input>().camera(), &Input::DefaultCamera());
}

// A slow frame says which drawing cost it: a world renderer, a UI graphic or an overlay,
// whichever took longest in that frame alone.
TEST_F(UiRenderTest, EachFrameNamesItsSlowestDrawing) {
    GameObject* quad = GameObject::Create("Quad");
    quad->AddComponent<MeshRenderer>()->mesh = Mesh::Quad(2, 2);
    auto* badge = Element("Badge")->AddComponent<UI::Image>();
    badge->color = RED;
    // Sleeping takes at least the time asked for, so 20 milliseconds is a firm lower bound
    // whatever the machine's speed. The 7 comes back in the reported name, while the returned
    // number is what removes the overlay.
    const int overlay = render->AddOverlay(7, [](DrawSurface&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    Frame();
    EXPECT_EQ(render->lastFrame().slowest, "overlay 7");
    EXPECT_GE(render->lastFrame().slowestMilliseconds, 20.0);

    render->RemoveOverlay(overlay);
    // With the overlay gone and the quad hidden, the badge is the only drawing left to name, so
    // the result does not hang on timing. It also shows that the overlay's time is not carried
    // over from the last frame.
    quad->SetActive(false);
    Frame();
    EXPECT_EQ(render->lastFrame().slowest, "Badge");
    // One drawing cannot take longer than the whole frame; the tiny margin allows for the two
    // being equal.
    EXPECT_LT(render->lastFrame().slowestMilliseconds, render->lastFrame().milliseconds + 1e-9);

    badge->gameObject().SetActive(false);
    quad->SetActive(true);
    Frame();
    EXPECT_EQ(render->lastFrame().slowest, "Quad");
}

// What the keyboard shows: its finger as a ring where it is (filled while pressed) and the
// focused control outlined while the keys are what the player uses; a mouse player sees
// neither.
TEST_F(UiRenderTest, TheKeyboardsRingAndFocusOutlineShowOnlyWhileTheKeysAreUsed) {
    GameObject* g = Element("Button");  // centred at (50, 100), 40x40
    g->AddComponent<UI::Image>()->color = WHITE;
    auto* button = g->AddComponent<UI::Button>();
    world->Subsystem<EventSystem>();
    ScriptedInput& script = world->Subsystem<Input>().UseScript();
    // Script events are set for a frame number, so now() + 1 means the next frame however many
    // have passed. The steps after each event leave time for it to be handled and drawn.
    auto now = [&] { return world->time().frameCount; };
    // The ring's light colour: nothing else on screen is yellow.
    auto yellow = [&] {
        // Starts inside out, so the first matching pixel sets all four sides. With no match the
        // box stays that way, and only the count of 0 has meaning.
        struct Box {
            int left, right, top, bottom;
        } box{SCREEN_W, -1, SCREEN_H, -1};
        int count = 0;
        for (int y = 0; y < SCREEN_H; ++y) {
            for (int x = 0; x < SCREEN_W; ++x) {
                Color c = ScreenAt(x, y);
                // The limit on blue is what keeps out white and the button's greys, where blue is
                // as high as red.
                if (!(c.r > 0.9f && c.g > 0.8f && c.b < 0.7f)) continue;
                ++count;
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
        }
        return std::pair{count, box};
    };
    button->Select();
    Frame();
    EXPECT_EQ(yellow().first, 0) << "focused, but no key was used yet";

    // Select already gave the button the focus; this key only has to show that the keyboard is in
    // use.
    script.KeyPress(now() + 1, KeyCode::leftShift);
    world->Step(3);
    auto [outlined, around] = yellow();
    EXPECT_GT(outlined, 0) << "a key shows where the focus is";
    // The element covers columns 30 to 69 and rows 80 to 119, so yellow beyond all four sides
    // means the outline runs around the button, not over it.
    EXPECT_LT(around.left, 30);
    EXPECT_GT(around.right, 69);
    EXPECT_LT(around.top, 80);
    EXPECT_GT(around.bottom, 119);

    script.MouseMove(now() + 1, {5, 5});
    world->Step(2);
    EXPECT_EQ(yellow().first, 0) << "the mouse hides it";

    script.KeyPress(now() + 1, KeyCode::tab);
    world->Step(3);
    // Stops here if the finger is not shown, as the measurements below would have no ring to
    // measure.
    ASSERT_TRUE(world->Subsystem<Input>().keyboardFinger().visible());
    auto [ring, box] = yellow();
    EXPECT_GT(ring, 0);
    EXPECT_NEAR((box.left + box.right) / 2.0, 50, 1.5) << "the ring is on the button's centre";
    EXPECT_NEAR((box.top + box.bottom) / 2.0, 100, 1.5);
    // The box takes in all the yellow on screen. An outline around the button would make it more
    // than 40 wide, so this also shows that no outline is drawn beside the ring.
    EXPECT_LT(box.right - box.left, 30) << "a ring, not the outline around the button";
    // Four pixels right of the centre lies in the ring's open middle, where the button shows
    // through. The tolerance of 0.05 also accepts the selected look, 0.96.
    ExpectColorNear(ScreenAt(54, 100), WHITE, 0.05f);  // open while up (the button fades from its selected look)
    // KeyDown rather than KeyPress, so that the key is still held when the pixel is read; the
    // matching KeyUp comes after.
    script.KeyDown(now() + 1, KeyCode::space);
    world->Step(2);
    Color pressed = ScreenAt(54, 100);
    EXPECT_LT(pressed.b, 0.8f) << "filled while pressed";
    script.KeyUp(now() + 1, KeyCode::space);
    world->Step(2);
}

}  // namespace
}  // namespace Engine::RenderTesting
