#pragma once
// Internal to engine/scene. Creates the objects of a plan: every object and component first,
// then every field and reference, then (when the construction ends) Awake and OnEnable.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/ReadContext.h"
#include "engine/scene/ScenePlan.h"

namespace Engine {
class GameObject;
class Scene;
class Transform;
}  // namespace Engine

namespace Engine::detail {

struct InstantiateOptions {
    Scene* scene = nullptr;         // roots go here (the active scene when null and no parent)
    Transform* parent = nullptr;    // or under this transform
    bool appendClone = false;       // the root's name gets "(Clone)"
    const Vec3* worldPosition = nullptr;
    const Quat* worldRotation = nullptr;
    // Objects that references written as {"external": n} name (copies of live objects).
    const std::vector<ObjectId>* externals = nullptr;
    // Runs after every object and field is set, before any Awake, inside the construction.
    std::function<void(const std::vector<GameObject*>& roots)> beforeWake;
};

struct InstantiateResult {
    std::vector<GameObject*> roots;
    std::vector<std::string> errors;  // when not empty nothing was created
};

// Creates every object of the plan inside a ConstructionScope, sets every field, and wakes
// the objects when the outermost scope ends. On any error everything created is destroyed
// again before a single Awake ran.
InstantiateResult Instantiate(const ScenePlan& plan, const InstantiateOptions& options);

// Reads the plan's field values that name something by text (assets, templates) from field
// `next` on, so they wait in the current World's asset library and the plan cache when the
// plan is instantiated; nothing is created and no fault is reported (the instantiation reads
// the same values again and says what is wrong). `more` is asked after each field read and
// stops the reading when false. Returns the next field to read; plan.fields.size() when done.
size_t PreloadPlanAssets(const ScenePlan& plan, size_t next, const std::function<bool()>& more);

// The content folder the plan being instantiated reads templates from, for field codecs that
// load templates; null outside an instantiation's or a preload's field reads.
const std::filesystem::path* CurrentContentFolder(const ReadContext& ctx);

}  // namespace Engine::detail
