/*
 * Gives a test its own temporary content folder, a small screen and a new World, and puts the
 * process-wide settings back afterwards. SetUp points the paths at the folder, empties the asset
 * library and sets the screen size before the World is made. TearDown ends the World first, then
 * empties the library and removes the folder. The other methods build on that state: files go
 * under the folder, cameras into the World, and pixels are read from the render system's screen.
 */
#include "tests/engine/render/RendererFixture.h"

#include <cstdlib>
#include <fstream>

#include "engine/platform/Paths.h"
#include "engine/render/Screen.h"
#include "engine/scene/FieldCodec.h"

namespace Engine::RenderTesting {

void RendererFixture::SetUp() {
    console_ = Log::SetConsoleEnabled(false);
    std::string pattern =
        (std::filesystem::temp_directory_path() / "inkstory-render-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so `pattern` holds the real folder name
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    content = pattern;
    Paths::SetAssetsFolder(content);
    AssetLibrary::Instance().Clear();
    Screen::SetSize(SCREEN_W, SCREEN_H);
    world = std::make_unique<World>();
    render = &RenderSystem::Of(*world);
}

void RendererFixture::TearDown() {
    world.reset();
    AssetLibrary::Instance().Clear();
    Screen::SetSize(DEFAULT_SCREEN_WIDTH, DEFAULT_SCREEN_HEIGHT);
    Paths::SetAssetsFolder({});
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the teardown.
    std::filesystem::remove_all(content, ec);
    Log::SetConsoleEnabled(console_);
}

void RendererFixture::Write(const std::string& contentPath, const std::string& bytes) {
    const auto file = content / contentPath;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are on file before a
    // test loads them.
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string RendererFixture::SquareSvg(const std::string& fill, int pixels) {
    const std::string n = std::to_string(pixels);
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + n + R"(" height=")" + n +
           R"("><rect width=")" + n + R"(" height=")" + n + R"(" fill=")" + fill + R"("/></svg>)";
}

Camera& RendererFixture::MakeCamera(Vec3 position, float orthographicSize, Color background,
                                    const std::string& name) {
    GameObject* g = GameObject::Create(name);
    g->tag = "MainCamera";
    g->transform().SetPosition(position);
    auto* camera = g->AddComponent<Camera>();
    camera->orthographicSize = orthographicSize;
    camera->backgroundColor = background;
    return *camera;
}

Color RendererFixture::ScreenAt(int x, int yFromTop) const {
    const Picture& screen = render->screen();
    // Picture rows count from the bottom: on the 200 pixel screen, row 0 from the top is y 199.
    return screen.GetPixel(x, screen.Height() - 1 - yFromTop);
}

}  // namespace Engine::RenderTesting
