/*
 * Queues scene loads and unloads and runs them in the world's sceneLoads phase, while a shared
 * SceneOperation tells the caller how each one ended. Names and build indices are resolved through
 * a list read lazily from the content manifest, and a request carries its own copy of the entry it
 * found. ProcessQueue takes the whole queue, runs it in order and, in a frame without a load
 * request, gives a share of time to the scene being prepared. Preparing and loading both compile
 * through the plan cache, so work done early is found again by the load.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/scene/PlanInstance.h"
#include "engine/scene/SceneCompiler.h"

namespace fs = std::filesystem;

namespace Engine {
namespace {

constexpr const char* MANIFEST_FILE = "build.json";

// What a preparation over frames may spend of a frame: the logic of an ordinary frame is well
// under a millisecond and its drawing a few, so this leaves the frame inside its 16.7 ms.
constexpr std::chrono::microseconds PREPARATION_SHARE{3000};

// A packaged scene's plan, through the plan cache, named in messages by its content path.
detail::CompileResult CompileBuildScene(const fs::path& folder, const SceneInfo& info) {
    return detail::CompileFile(folder / info.path, info.path, detail::FileKind::scene, folder);
}

// "scenes/HUB_0_0.json" -> "HUB_0_0": after the last '/', before the last '.'.
std::string NameFromPath(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.rfind('.');
    // Just the last extension goes, so "a.b.json" gives "a.b". A dot in front is part of the name:
    // ".json" stays ".json" instead of becoming empty.
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// The ".json" files directly inside `folder`, as content paths in name order; a reason when
// the folder cannot be listed.
std::string SceneFilesIn(const fs::path& content, const std::string& folder, std::vector<std::string>& files) {
    std::error_code ec;
    fs::path dir = content / folder;
    if (!fs::is_directory(dir, ec)) return "is not a folder of the content";
    // The constructor and increment report failure through ec instead of throwing; an error ends
    // the loop and becomes the returned reason.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".json" && it->is_regular_file(ec)) {
            // "scenes" and "scenes/" both give "scenes/A.json", so the two spellings lead to equal
            // paths when duplicates are looked for.
            std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
            files.push_back(prefix + it->path().filename().string());
        }
    }
    if (ec) return "could not be read: " + ec.message();
    // Directory order is unspecified, and build indices follow from this list, so it is sorted.
    // The comparison is by character: "HUB_10.json" comes before "HUB_2.json".
    std::sort(files.begin(), files.end());
    return {};
}

}  // namespace

// ---- operations -----------------------------------------------------------------------------

Scene* SceneOperation::scene() const {
    // scene_ may point to a destroyed scene, so the world is asked about the pointer before it is
    // dereferenced. The handle then tells the scene of this load from a later one that happens to
    // have the same address.
    if (!scene_ || !world_ || !world_->IsLoaded(scene_)) return nullptr;
    return scene_->handle() == sceneHandle_ ? scene_ : nullptr;
}

void SceneOperation::OnCompleted(std::function<void(SceneOperation&)> callback) {
    if (!callback) return;
    if (done_) {
        callback(*this);
    } else {
        callbacks_.push_back(std::move(callback));
    }
}

void SceneOperation::Complete(std::vector<std::string> errors) {
    done_ = true;
    errors_ = std::move(errors);
    // The list is moved out and done_ is already set, so a callback that calls OnCompleted again
    // is served at once and does not grow the list being walked. The errors are stored first too,
    // so callbacks can read the result.
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& callback : callbacks) callback(*this);
}

WaitUntil WaitFor(std::shared_ptr<SceneOperation> operation) {
    // The condition owns a share of the operation, so the caller may drop its own pointer while
    // the routine waits.
    return WaitUntil([operation = std::move(operation)] { return !operation || operation->isDone(); });
}

// ---- manager --------------------------------------------------------------------------------

SceneManager::SceneManager(World& world) : world_(world) {
    // The handler captures this, so the destructor has to remove it before the world can run the
    // phase again.
    phaseHandler_ = world_.AddPhaseHandler(FramePhase::sceneLoads, [this] { ProcessQueue(); });
}

SceneManager::~SceneManager() { world_.RemovePhaseHandler(phaseHandler_); }

SceneManager& SceneManager::Current() { return Of(*World::Current()); }

fs::path SceneManager::ContentFolder() const {
    return contentFolder_.empty() ? Paths::AssetsFolder() : contentFolder_;
}

// Requests already queued keep their path but look up the content folder when they run, so they
// load from the new folder.
void SceneManager::SetContentFolder(fs::path folder) {
    contentFolder_ = std::move(folder);
    ReloadManifest();
}

// Clearing the list invalidates pointers handed out by GetSceneByBuildIndex and FindBuildScene;
// copy the SceneInfo to keep it longer.
void SceneManager::ReloadManifest() {
    manifestRead_ = false;
    buildScenes_.clear();
    manifestProblem_.clear();
}

const std::vector<SceneInfo>& SceneManager::BuildScenes() {
    if (manifestRead_) return buildScenes_;
    // Set before the reading starts, so a failure is remembered as well: it is logged once and the
    // list stays empty until ReloadManifest.
    manifestRead_ = true;
    fs::path file = ContentFolder() / MANIFEST_FILE;
    auto fail = [&](const std::string& why) {
        manifestProblem_ = "the content manifest " + file.string() + " " + why;
        buildScenes_.clear();
        Log::Error("The scene list could not be read: " + manifestProblem_ + ".");
        // std::cref makes the lambda return a reference to the member. Returning buildScenes_
        // plainly would deduce a copy, and the reference BuildScenes returns would dangle.
        return std::cref(buildScenes_);
    };
    std::error_code ec;
    if (!fs::exists(file, ec)) return fail("does not exist");
    auto text = ReadFileText(file);
    if (!text) return fail("could not be read: " + text.Error());
    JsonFault fault;
    auto parsed = ReadJson(text.Value(), &fault);
    if (!parsed) return fail("is not valid JSON: " + fault.Text());
    Json manifest = std::move(*parsed);
    if (!manifest.is_object() || !manifest.contains("scenes") || !manifest["scenes"].is_array()) {
        return fail("must be an object with a \"scenes\" list");
    }
    const Json& scenes = manifest["scenes"];
    // Entries become scenes in order; a folder entry adds its files in name order.
    std::vector<SceneInfo> listed;
    for (size_t i = 0; i < scenes.size(); ++i) {
        const Json& entry = scenes[i];
        SceneInfo info;
        if (entry.is_string()) {
            info.path = entry.get<std::string>();
            info.name = NameFromPath(info.path);
        } else if (entry.is_object() && entry.size() == 1 && entry.contains("folder") && entry["folder"].is_string()) {
            // With a folder in front, build index 0 would go to whichever file name sorts first
            // and could change when a file is added.
            if (i == 0) return fail("starts with a folder; entry 0 must name the first scene's file");
            std::string folder = entry["folder"].get<std::string>();
            // CheckContentPath answers with the reason a path is refused; an empty string means it
            // is accepted. The folder is checked before it is joined to the content folder and
            // listed.
            if (std::string why = detail::CheckContentPath(folder); !why.empty()) {
                return fail("lists the scene folder '" + folder + "', which " + why);
            }
            std::vector<std::string> files;
            if (std::string why = SceneFilesIn(ContentFolder(), folder, files); !why.empty()) {
                return fail("lists the scene folder '" + folder + "', which " + why);
            }
            // With "scenes/B.json" as entry 0, and as entry 1 the folder "scenes" holding A, B and
            // C, the list becomes B, A, C. Just the entries read so far are compared, so a file
            // named on its own after its folder is added again and, under the same name, fails the
            // check for duplicates below.
            for (auto& path : files) {
                // A file listed on its own (the first scene, say) keeps its place.
                bool known = std::any_of(listed.begin(), listed.end(), [&](const SceneInfo& s) { return s.path == path; });
                // Braced initialisers are evaluated left to right, so the name is taken from path
                // before path is moved from.
                if (!known) listed.push_back({NameFromPath(path), std::move(path), static_cast<int>(i)});
            }
            continue;
        } else if (entry.is_object() && entry.contains("path") && entry["path"].is_string() &&
                   (!entry.contains("name") || entry["name"].is_string())) {
            info.path = entry["path"].get<std::string>();
            info.name = entry.contains("name") ? entry["name"].get<std::string>() : NameFromPath(info.path);
        } else {
            return fail("has a bad entry " + std::to_string(i) +
                        " in \"scenes\": expected a path, {\"name\": ..., \"path\": ...} or {\"folder\": ...}, got " +
                        Describe(entry));
        }
        if (std::string why = detail::CheckContentPath(info.path); !why.empty()) {
            return fail("lists the scene path '" + info.path + "', which " + why);
        }
        info.buildIndex = static_cast<int>(i);  // the entry, until every entry is read
        listed.push_back(std::move(info));
    }
    // Scenes are looked up by name, so names must be unique even across folders: "a/X.json" and
    // "b/X.json" are both X and fail the manifest. buildIndex still holds the entry number here,
    // which the message needs.
    for (size_t i = 0; i < listed.size(); ++i) {
        SceneInfo& info = listed[i];
        auto same = std::find_if(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(i),
                                 [&](const SceneInfo& s) { return s.name == info.name; });
        if (same != listed.begin() + static_cast<std::ptrdiff_t>(i)) {
            return fail("names the scene '" + info.name + "' twice ('" + same->path + "' in entry " +
                        std::to_string(same->buildIndex) + " and '" + info.path + "' in entry " +
                        std::to_string(info.buildIndex) + ")");
        }
    }
    // Entry numbers now give way to positions: a file followed by a folder that adds two more has
    // 0, 1, 1 before this loop and 0, 1, 2 after it.
    for (size_t i = 0; i < listed.size(); ++i) listed[i].buildIndex = static_cast<int>(i);
    buildScenes_ = std::move(listed);
    return buildScenes_;
}

const SceneInfo* SceneManager::GetSceneByBuildIndex(int buildIndex) {
    const auto& scenes = BuildScenes();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size())) return nullptr;
    return &scenes[static_cast<size_t>(buildIndex)];
}

const SceneInfo* SceneManager::FindBuildScene(std::string_view name) {
    for (const auto& s : BuildScenes()) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

// The index counts the scenes loaded now and is unrelated to their build indices.
Scene* SceneManager::GetSceneAt(int index) const {
    auto scenes = world_.LoadedScenes();
    if (index < 0 || index >= static_cast<int>(scenes.size())) return nullptr;
    return scenes[static_cast<size_t>(index)];
}

std::shared_ptr<SceneOperation> SceneManager::NewOperation(std::string name) {
    auto op = std::make_shared<SceneOperation>();
    op->world_ = &world_;
    op->sceneName_ = std::move(name);
    return op;
}

// Completing runs the callbacks inside this call. An operation refused by LoadScene has none yet,
// but one that fails in RunUnload may have gathered some while it waited.
std::shared_ptr<SceneOperation> SceneManager::Fail(std::shared_ptr<SceneOperation> operation, std::string error) {
    Log::Error(error);
    operation->Complete({std::move(error)});
    return operation;
}

std::string SceneManager::KnownScenes() {
    const auto& scenes = BuildScenes();
    // An empty list has two causes, a manifest that could not be read and one that lists nothing;
    // the stored problem tells them apart.
    if (scenes.empty()) return manifestProblem_.empty() ? "the content manifest lists no scenes" : manifestProblem_;
    std::string names;
    for (const auto& s : scenes) names += (names.empty() ? "" : ", ") + s.name;
    return "the packaged scenes are: " + names;
}

std::shared_ptr<SceneOperation> SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    if (const SceneInfo* info = FindBuildScene(name)) return QueueLoad(*info, mode);
    return Fail(NewOperation(std::string(name)),
                "The scene '" + std::string(name) + "' cannot be loaded: it is not in the content manifest (" + KnownScenes() + ").");
}

std::shared_ptr<SceneOperation> SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    if (const SceneInfo* info = GetSceneByBuildIndex(buildIndex)) return QueueLoad(*info, mode);
    // Three scenes give "lists 3 scenes (0 to 2)"; with none, the range is left out, as its end
    // would be -1.
    int count = sceneCountInBuildSettings();
    return Fail(NewOperation("#" + std::to_string(buildIndex)),
                "No scene has the build index " + std::to_string(buildIndex) + ": the content manifest lists " +
                    std::to_string(count) + " scene" + (count == 1 ? "" : "s") +
                    (count > 0 ? " (0 to " + std::to_string(count - 1) + ")" : "") + ".");
}

// The state of a preparation between frames. The info is a copy, so reloading the manifest does
// not disturb it, and the shared plan stays alive even if the plan cache is cleared. nextField is
// the index in plan->fields where the next frame goes on.
struct SceneManager::Preparation {
    SceneInfo info;
    std::shared_ptr<const detail::ScenePlan> plan;  // null until compiled
    size_t nextField = 0;
};

bool SceneManager::PrepareScene(int buildIndex) {
    const SceneInfo* info = GetSceneByBuildIndex(buildIndex);
    if (!info) return false;
    // The plan is not kept here; the later load finds it in the plan cache.
    auto compiled = CompileBuildScene(ContentFolder(), *info);
    if (!compiled.plan) return false;
    // The library is the current world's: another world's assets would be of no use here.
    if (World::Current() == &world_) detail::PreloadPlanAssets(*compiled.plan, 0, [] { return true; });
    return true;
}

// This just records the scene; the compilation starts with the next StepPreparation. An unknown
// name also drops a preparation already under way.
bool SceneManager::PrepareSceneOverFrames(std::string_view name) {
    const SceneInfo* info = FindBuildScene(name);
    if (!info) {
        preparing_.reset();
        return false;
    }
    preparing_ = std::make_unique<Preparation>();
    preparing_->info = *info;
    return true;
}

std::string SceneManager::preparingScene() const { return preparing_ ? preparing_->info.name : std::string(); }

void SceneManager::StepPreparation() {
    // While another world is current the preparation is kept and waits, since the assets would go
    // to the wrong library.
    if (!preparing_ || World::Current() != &world_) return;
    Preparation& p = *preparing_;
    if (!p.plan) {
        // The compilation is this frame's share.
        auto compiled = CompileBuildScene(ContentFolder(), p.info);
        if (compiled.plan) {
            p.plan = std::move(compiled.plan);
        } else {
            preparing_.reset();  // its load says why
        }
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    // The callback tells PreloadPlanAssets whether time is left, and the index it returns is where
    // the next frame resumes. The clock is steady, so a change of the system time cannot stretch
    // or cut the share.
    p.nextField = detail::PreloadPlanAssets(*p.plan, p.nextField, [&] {
        return std::chrono::steady_clock::now() - start < PREPARATION_SHARE;
    });
    // Reaching the end of the fields ends the preparation, and preparingScene turns empty. p
    // refers into preparing_, so it must not be used after a reset.
    if (p.nextField >= p.plan->fields.size()) preparing_.reset();
}

std::shared_ptr<SceneOperation> SceneManager::QueueLoad(const SceneInfo& info, LoadSceneMode mode) {
    Request r;
    r.kind = Request::Kind::load;
    r.mode = mode;
    r.info = info;
    r.operation = NewOperation(info.name);
    // The queue gets a copy of the request that shares the operation, so the load goes ahead even
    // when the caller drops the returned pointer.
    queue_.push_back(r);
    return r.operation;
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    // A load still in the queue counts as well, so an additive load of a scene followed in the
    // same frame by its unload is accepted. The name is matched to a scene when the unload runs,
    // after the load ahead of it.
    bool pendingLoad = std::any_of(queue_.begin(), queue_.end(), [&](const Request& r) {
        return r.kind == Request::Kind::load && r.info.name == name;
    });
    auto op = NewOperation(std::string(name));
    if (!world_.FindScene(name) && !pendingLoad) {
        return Fail(op, "The scene '" + std::string(name) + "' cannot be unloaded: it is not loaded.");
    }
    Request r;
    r.kind = Request::Kind::unload;
    r.unloadName = std::string(name);
    r.operation = op;
    queue_.push_back(r);
    return op;
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(Scene& scene) {
    auto op = NewOperation(scene.name());
    if (!world_.IsLoaded(&scene) || &scene == &world_.PersistentScene()) {
        return Fail(op, "The scene '" + scene.name() + "' cannot be unloaded: it is not a loaded scene.");
    }
    Request r;
    r.kind = Request::Kind::unload;
    r.unloadScene = &scene;
    // The scene may be gone by the time the request runs, so its handle is kept to recognise it
    // then.
    r.unloadHandle = scene.handle();
    r.operation = op;
    queue_.push_back(r);
    return op;
}

void SceneManager::ProcessQueue() {
    // Requests made while these run (from sceneLoaded, Awake, ...) wait for the next frame.
    auto pending = std::move(queue_);
    queue_.clear();
    for (Request& r : pending) {
        // A throwing handler must not strand the requests behind it.
        try {
            if (r.kind == Request::Kind::load) {
                RunLoad(r);
            } else {
                RunUnload(r);
            }
        } catch (const std::exception& e) {
            std::string error = "A handler threw while the scene '" + r.operation->sceneName() + "' was " +
                                (r.kind == Request::Kind::load ? "loaded: " : "unloaded: ") + e.what();
            Log::Error(error);
            // If a completion callback threw, the operation is already done and keeps its result;
            // completing it again would overwrite that.
            if (!r.operation->isDone()) r.operation->Complete({error});
        }
    }
    // A frame that made a scene has spent its share already.
    const bool loaded = std::any_of(pending.begin(), pending.end(), [](const Request& r) { return r.kind == Request::Kind::load; });
    // A load request that failed counts as a load here too, while a frame with nothing but unloads
    // still gives the preparation its share.
    if (!loaded) StepPreparation();
}

void SceneManager::RunLoad(Request& r) {
    // The load takes over from here, so the preparation of the same scene ends; one for another
    // scene goes on in a later frame.
    if (preparing_ && preparing_->info.name == r.info.name) preparing_.reset();
    auto compiled = CompileBuildScene(ContentFolder(), r.info);
    if (!compiled.plan) {
        for (const auto& e : compiled.errors) Log::Error(e);
        Log::Error("The scene '" + r.info.name + "' was not loaded; the loaded scenes stay as they were.");
        r.operation->Complete(std::move(compiled.errors));
        return;
    }
    // The scene is created after the compilation has succeeded, so a faulty file changes nothing
    // in the world.
    Scene& scene = world_.CreateScene(r.info.name, r.info.path, r.info.buildIndex);
    std::vector<SceneInfo> unloaded;
    detail::InstantiateResult made;
    {
        // Holds back Awake and OnEnable until the closing brace, so the old scenes can be unloaded
        // and sceneBuilt raised before new objects wake.
        ConstructionScope construction(world_);
        detail::InstantiateOptions options;
        options.scene = &scene;
        options.beforeWake = [&](const std::vector<GameObject*>&) {
            if (r.mode == LoadSceneMode::single) {
                for (Scene* other : world_.LoadedScenes()) {
                    if (other == &scene) continue;
                    // The facts are copied before the unload, because the scene can no longer be
                    // asked for them when sceneUnloaded is raised.
                    unloaded.push_back({other->name(), other->path(), other->buildIndex()});
                    world_.UnloadSceneNow(*other);
                    sceneUnloaded.Raise(unloaded.back());
                }
                // An additive load skips this and leaves the choice of the active scene alone.
                world_.SetActiveScene(&scene);
            }
            sceneBuilt.Raise(scene);
        };
        made = detail::Instantiate(*compiled.plan, options);
        // This has to happen inside the construction scope: after the brace, objects of the failed
        // scene could already have woken.
        if (!made.errors.empty()) world_.UnloadSceneNow(scene);
    }  // the new objects wake here
    if (!made.errors.empty()) {
        for (const auto& e : made.errors) Log::Error(e);
        Log::Error("The scene '" + r.info.name + "' was not loaded; the loaded scenes stay as they were.");
        r.operation->Complete(std::move(made.errors));
        return;
    }
    // Set before sceneLoaded is raised, so its handlers can already reach the scene through the
    // operation, although isDone is still false for them.
    r.operation->scene_ = &scene;
    r.operation->sceneHandle_ = scene.handle();
    // An Awake may have unloaded it already; then there is nothing to announce.
    if (world_.IsLoaded(&scene)) sceneLoaded.Raise(scene, r.mode);
    // The load counts as succeeded even if an Awake unloaded the scene; scene() then returns null.
    r.operation->Complete({});
}

void SceneManager::RunUnload(Request& r) {
    Scene* scene = r.unloadScene;
    // The request may have waited while other requests ran, so the pointer is checked again, with
    // the handle read after IsLoaded has confirmed it. A request made by reference has no
    // unloadName, so a stale one fails instead of hitting another scene of the same name.
    if (scene && (!world_.IsLoaded(scene) || scene->handle() != r.unloadHandle)) scene = nullptr;
    if (!scene && !r.unloadName.empty()) scene = world_.FindScene(r.unloadName);
    if (!scene) {
        Fail(r.operation, "The scene '" + r.operation->sceneName() + "' was not unloaded: it is no longer loaded.");
        return;
    }
    // Counted when the request runs, not when it was made: with two scenes loaded and both unloads
    // queued, the first succeeds and the second finds one scene left and fails.
    if (world_.LoadedScenes().size() <= 1) {
        Fail(r.operation, "The scene '" + scene->name() + "' was not unloaded: it is the last loaded scene.");
        return;
    }
    SceneInfo info{scene->name(), scene->path(), scene->buildIndex()};
    world_.UnloadSceneNow(*scene);
    sceneUnloaded.Raise(info);
    r.operation->Complete({});
}

}  // namespace Engine
