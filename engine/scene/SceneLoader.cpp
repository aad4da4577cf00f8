/*
 * Turns a scene file or JSON text into live objects in two steps: the source is compiled to a
 * plan, and the plan is then instantiated into the caller's scene. The two entry points differ in
 * their source and fallback label and meet in Finish, which logs and returns the errors of the
 * step that failed.
 */
#include "engine/scene/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/PlanCache.h"
#include "engine/scene/PlanInstance.h"
#include "engine/scene/SceneCompiler.h"

namespace Engine {
namespace {

std::filesystem::path ContentFolderOf(const SceneLoadOptions& options) {
    return options.contentFolder.empty() ? Paths::AssetsFolder() : options.contentFolder;
}

// The plan decides whose errors are reported: without one, Instantiate is not called, so the scene
// is untouched and roots stays empty.
SceneLoadResult Finish(detail::CompileResult compiled, Scene& scene) {
    SceneLoadResult result;
    if (compiled.plan) {
        detail::InstantiateOptions options;
        options.scene = &scene;
        auto made = detail::Instantiate(*compiled.plan, options);
        result.roots = std::move(made.roots);
        result.errors = std::move(made.errors);
    } else {
        result.errors = std::move(compiled.errors);
    }
    for (const auto& e : result.errors) Log::Error(e);
    return result;
}

}  // namespace

SceneLoadResult LoadSceneFile(Scene& scene, const std::filesystem::path& file, const SceneLoadOptions& options) {
    std::string label = options.label.empty() ? file.string() : options.label;
    return Finish(detail::CompileFile(file, label, detail::FileKind::scene, ContentFolderOf(options)), scene);
}

SceneLoadResult LoadSceneText(Scene& scene, std::string_view text, const SceneLoadOptions& options) {
    std::string label = options.label.empty() ? std::string("(scene text)") : options.label;
    return Finish(detail::CompileText(text, label, detail::FileKind::scene, ContentFolderOf(options)), scene);
}

void ClearSceneCache() { detail::ClearPlanCache(); }

}  // namespace Engine
