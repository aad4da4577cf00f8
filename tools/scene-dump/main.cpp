// scene-dump: loads a scene file headless, the way the game does, and prints every object,
// component and field value after loading, so content authors can check what they wrote.
// Exits with 1 and the errors when the file is faulty, with 2 on bad usage.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/animation/AnimationDump.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/SceneLoader.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: scene-dump FILE [--content FOLDER]\n"
                 "  FILE              a scene file (JSON), an animator controller (*.controller.json)\n"
                 "                    or an animation clip (*.anim.json)\n"
                 "  --content FOLDER  the content folder that template paths start from\n"
                 "                    (default: the nearest folder named \"content\")\n");
    return 2;
}

// The file as content authors name it: relative to the content folder when it lies inside.
std::string Label(const fs::path& file, const fs::path& content) {
    std::error_code ec;
    fs::path relative = fs::relative(fs::absolute(file, ec), fs::absolute(content, ec), ec);
    if (ec || relative.empty() || *relative.begin() == "..") return file.string();
    return relative.generic_string();
}

}  // namespace

int main(int argc, char** argv) {
    fs::path file;
    fs::path content;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--content" && i + 1 < argc) {
            content = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
            file = arg;
        } else {
            return Usage();
        }
    }
    if (file.empty()) return Usage();
    if (!content.empty()) Engine::Paths::SetAssetsFolder(content);
    content = Engine::Paths::AssetsFolder();

    Engine::LogCapture log;
    Engine::Log::SetConsoleEnabled(false);
    std::string name = file.filename().string();
    auto endsWith = [&](std::string_view suffix) {
        return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (endsWith(".controller.json") || endsWith(".anim.json")) {
        // Animation files name their clips by content path, so they are read from the content folder.
        std::string label = Label(file, content);
        if (fs::path(label).is_absolute()) {
            std::fprintf(stderr, "%s: animation files are read from the content folder; pass --content\n", label.c_str());
            return 2;
        }
        std::string error, listing;
        if (endsWith(".controller.json")) {
            if (auto controller = Engine::AnimatorController::Load(label, error)) listing = Engine::DumpController(*controller);
        } else if (auto clip = Engine::AnimationClip::Load(label, error)) {
            listing = Engine::DumpClip(*clip);
        }
        if (listing.empty()) {
            std::fprintf(stderr, "%s: faulty, nothing loaded:\n%s\n", label.c_str(), error.c_str());
            return 1;
        }
        std::fputs(listing.c_str(), stdout);
        return 0;
    }
    Engine::World world;
    Engine::Scene& scene = world.CreateScene(file.stem().string(), Label(file, content));
    world.SetActiveScene(&scene);
    Engine::SceneLoadOptions options{content, Label(file, content)};
    Engine::SceneLoadResult result = Engine::LoadSceneFile(scene, file, options);
    if (!result.ok()) {
        std::fprintf(stderr, "%s: %zu error%s, nothing loaded:\n", options.label.c_str(), result.errors.size(),
                     result.errors.size() == 1 ? "" : "s");
        for (const auto& e : result.errors) std::fprintf(stderr, "  %s\n", e.c_str());
        return 1;
    }
    std::fputs(Engine::DumpScene(scene).c_str(), stdout);
    // What components said while waking up, after the listing.
    for (const auto& record : log.Records()) {
        const char* level = record.level == Engine::LogLevel::error ? "error" : record.level == Engine::LogLevel::warning ? "warning" : "info";
        std::fprintf(stderr, "%s: %s\n", level, record.text.c_str());
    }
    return 0;
}
