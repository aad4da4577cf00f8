/*
 * Checks how the scene installer hands the TexturesManager to texture loaders. Each test installs
 * the bindings into a fresh container and then injects a loader from a separate object, so the
 * container is the only link between the two. The bindings must be installed before the injection,
 * and the log shows at which of the two steps a missing manager is reported.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/di/DiContainer.h"
#include "game/app/Installers.h"
#include "game/story/TexturesManager.h"
#include "game/util/TextureLoader.h"

namespace {

// The drawings of earlier levels reach the pictures of every later scene through the
// application-wide context.
TEST(ProgressionAndSceneInstallerTest, BindsTheTexturesManagerForTextureLoaders) {
    Engine::World world;
    auto* services = Engine::GameObject::Create("ProjectContext");
    services->SetActive(false);
    auto* textures = services->AddComponent<Data::TexturesManager>();
    auto* installer = services->AddComponent<Installers::ProgressionAndSceneInstaller>();
    installer->texturesManager = textures;
    Engine::DiContainer context("ProjectContext");
    Engine::LogCapture log;
    installer->InstallBindings(context);

    auto* picture = Engine::GameObject::Create("Dog picture");
    picture->SetActive(false);
    auto* loader = picture->AddComponent<Utility::TextureLoader>();
    // Nothing sets the loader's field by hand, so finding the manager there proves that the
    // binding supplied it.
    EXPECT_TRUE(context.Inject(*loader)) << log.Dump();
    EXPECT_EQ(loader->texturesManager, textures);
    EXPECT_FALSE(log.Contains(Engine::LogLevel::error, "texturesManager")) << log.Dump();
}

// A boot scene without saved drawings still boots; the first picture that wants one says so.
TEST(ProgressionAndSceneInstallerTest, WithoutATexturesManagerTheLoaderIsTheOneReported) {
    Engine::World world;
    auto* services = Engine::GameObject::Create("ProjectContext");
    services->SetActive(false);
    auto* installer = services->AddComponent<Installers::ProgressionAndSceneInstaller>();
    Engine::DiContainer context("ProjectContext");
    Engine::LogCapture log;
    installer->InstallBindings(context);
    // Installing without a manager must stay silent, as the field is optional for the installer.
    EXPECT_FALSE(log.Contains("texturesManager")) << log.Dump();

    auto* picture = Engine::GameObject::Create("Dog picture");
    picture->SetActive(false);
    auto* loader = picture->AddComponent<Utility::TextureLoader>();
    // The failure appears only here: injection returns false, the field stays null and the error
    // names the loader.
    EXPECT_FALSE(context.Inject(*loader));
    EXPECT_EQ(loader->texturesManager, nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::error, "TextureLoader")) << log.Dump();
}

}  // namespace
