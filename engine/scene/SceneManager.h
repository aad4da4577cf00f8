#pragma once
// Loading and unloading scenes by name, in the frame order of World.h: a request made during
// frame N completes at the start of frame N+1 (FramePhase::sceneLoads), in request order.
//
//   auto& scenes = SceneManager::Of(world);
//   auto op = scenes.LoadScene("HUB_0_0", LoadSceneMode::single);
//   co_await WaitFor(op);                     // inside a routine
//
// A load builds the new scene's objects first (nothing wakes), then a single load unloads
// every other loaded scene (the persistent scene stays), then the new objects wake (Awake,
// OnEnable) and sceneLoaded is raised. A load that fails leaves every loaded scene as it was;
// its errors are logged and kept on the operation.
//
// The scenes that can be loaded, in build order, come from the content manifest
// "build.json" in the content folder (see docs/scene-format.md).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"

namespace Engine {

enum class LoadSceneMode { single, additive };

struct SceneInfo {
    std::string name;  // the path's file name without its extension, unless the manifest names it
    std::string path;  // relative to the content folder
    int buildIndex = -1;
};

// A pending or finished load or unload. Kept alive by whoever holds the pointer.
class SceneOperation {
public:
    bool isDone() const { return done_; }
    // 0 while waiting for its frame, 1 when done.
    float progress() const { return done_ ? 1.0f : 0.0f; }
    // Done without errors.
    bool succeeded() const { return done_ && errors_.empty(); }
    const std::vector<std::string>& errors() const { return errors_; }
    const std::string& sceneName() const { return sceneName_; }
    // The scene a load made, while it stays loaded; null otherwise.
    Scene* scene() const;
    // Called once when the operation is done (after sceneLoaded or sceneUnloaded); at once when
    // it already is.
    void OnCompleted(std::function<void(SceneOperation&)> callback);

private:
    friend class SceneManager;
    void Complete(std::vector<std::string> errors);

    World* world_ = nullptr;
    std::string sceneName_;
    Scene* scene_ = nullptr;
    int sceneHandle_ = 0;
    bool done_ = false;
    std::vector<std::string> errors_;
    std::vector<std::function<void(SceneOperation&)>> callbacks_;
};

// For routines: co_await WaitFor(operation). A null operation does not wait.
WaitUntil WaitFor(std::shared_ptr<SceneOperation> operation);

class SceneManager final : public WorldSubsystem {
public:
    explicit SceneManager(World& world);
    ~SceneManager() override;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    static SceneManager& Of(World& world) { return world.Subsystem<SceneManager>(); }
    // The scene manager of World::Current().
    static SceneManager& Current();

    // ---- packaged scenes ----
    // Paths::AssetsFolder() unless set here; an empty path goes back to following it.
    std::filesystem::path ContentFolder() const;
    void SetContentFolder(std::filesystem::path folder);
    // The manifest is read on first use and again after SetContentFolder or ReloadManifest.
    const std::vector<SceneInfo>& BuildScenes();
    int sceneCountInBuildSettings() { return static_cast<int>(BuildScenes().size()); }
    // Null when the index is out of range.
    const SceneInfo* GetSceneByBuildIndex(int buildIndex);
    const SceneInfo* FindBuildScene(std::string_view name);
    void ReloadManifest();

    // ---- loading ----
    // An unknown name or index fails at once: the operation comes back done, with an error that
    // lists the known scenes.
    std::shared_ptr<SceneOperation> LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::single);
    std::shared_ptr<SceneOperation> LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::single);
    // Readies a packaged scene now, so a later load only makes its objects: it and its templates
    // are compiled (and stay so while their files are unchanged), and the assets and templates
    // its fields name are loaded into this world's library (while this world is the current
    // one). Makes no object and runs no component code, so nothing wakes, no routine starts and
    // no sound plays; changes no scene and no saved state; logs nothing. False when the scene
    // is unknown or its file does not compile (its load then says why).
    bool PrepareScene(int buildIndex);
    // The same, spread over the frames to come so that none of them goes over budget: at the
    // start of each (FramePhase::sceneLoads) a share of a few milliseconds, the compilation
    // first and then the assets (one asset that takes longer is the frame's whole share). A
    // later call replaces a preparation not yet done; a load of the scene ends it and does the
    // rest itself. False, and nothing prepared, when the scene is unknown.
    bool PrepareSceneOverFrames(std::string_view name);
    // The scene being prepared over frames; empty when none is.
    std::string preparingScene() const;
    // Unloads at the start of the next frame and then raises sceneUnloaded. Unloading a scene
    // that is not loaded (nor about to be), or the last loaded scene, fails with an error.
    std::shared_ptr<SceneOperation> UnloadSceneAsync(std::string_view name);
    std::shared_ptr<SceneOperation> UnloadSceneAsync(Scene& scene);

    // ---- loaded scenes (the persistent scene is not among them) ----
    Scene* GetActiveScene() const { return world_.ActiveScene(); }
    bool SetActiveScene(Scene& scene) { return world_.SetActiveScene(&scene); }
    int sceneCount() const { return static_cast<int>(world_.LoadedScenes().size()); }
    Scene* GetSceneAt(int index) const;
    Scene* GetSceneByName(std::string_view name) const { return world_.FindScene(name); }
    size_t PendingCount() const { return queue_.size(); }

    // After a load, once the new objects' Awake and OnEnable have run.
    Event<Scene&, LoadSceneMode> sceneLoaded;
    // After a scene's objects were destroyed; the scene itself is gone, so its facts are passed.
    Event<const SceneInfo&> sceneUnloaded;
    // During a load, when every object exists and every field is set but nothing has woken;
    // after a single load's unloads. Dependency injection builds the scene's context here.
    Event<Scene&> sceneBuilt;

private:
    struct Request {
        enum class Kind { load, unload };
        Kind kind = Kind::load;
        LoadSceneMode mode = LoadSceneMode::single;
        SceneInfo info;
        std::string unloadName;
        Scene* unloadScene = nullptr;
        int unloadHandle = 0;
        std::shared_ptr<SceneOperation> operation;
    };

    std::shared_ptr<SceneOperation> NewOperation(std::string name);
    std::shared_ptr<SceneOperation> Fail(std::shared_ptr<SceneOperation> operation, std::string error);
    std::shared_ptr<SceneOperation> QueueLoad(const SceneInfo& info, LoadSceneMode mode);
    std::string KnownScenes();
    void ProcessQueue();
    void StepPreparation();
    void RunLoad(Request& request);
    void RunUnload(Request& request);

    World& world_;
    int phaseHandler_ = 0;
    std::filesystem::path contentFolder_;
    bool manifestRead_ = false;
    std::vector<SceneInfo> buildScenes_;
    std::string manifestProblem_;
    std::vector<Request> queue_;
    struct Preparation;
    std::unique_ptr<Preparation> preparing_;
};

}  // namespace Engine
