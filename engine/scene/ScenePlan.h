#pragma once
// Internal to engine/scene. A scene file or object template compiled once into flat tables:
// objects (parents before children), components and field values, with every template
// instance already expanded and every id known. Loading a scene, instancing a template and
// copying a live object all instantiate a plan; the plan itself is immutable and shared.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Registry.h"

namespace Engine {

class GameObject;
class Scene;
class Transform;

namespace detail {

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct PlanObject {
    std::string name;
    std::string tag = "Untagged";
    std::string id;  // as written in its file; empty when none
    int32_t parent = -1;
    int layer = 0;
    bool active = true;
    Vec3 position{};
    Quat rotation = Quat::Identity();
    Vec3 scale = Vec3::One();
    uint32_t firstComponent = 0, componentCount = 0;
    uint32_t file = 0;
};

struct PlanComponent {
    const ComponentType* type = nullptr;
    std::string id;
    uint32_t object = 0;
    uint32_t firstField = 0, fieldCount = 0;
    uint32_t file = 0;
    bool enabled = true;
};

struct PlanField {
    uint32_t component = 0;
    uint32_t field = 0;  // index into type->fields
    uint32_t scope = 0;  // where the value's references are looked up
    uint32_t file = 0;   // where the value was written
    const Json* value = nullptr;
};

struct PlanTarget {
    bool component = false;
    uint32_t index = 0;
};

// The ids visible to references written in one file: a scene's or template's own ids, plus
// "instance/inner" for the ids inside each template it instances.
struct PlanScope {
    std::unordered_map<std::string, PlanTarget, StringHash, std::equal_to<>> ids;
    uint32_t file = 0;
};

struct ScenePlan {
    std::vector<PlanObject> objects;
    std::vector<PlanComponent> components;
    std::vector<PlanField> fields;
    std::vector<PlanScope> scopes;         // 0 is the file's own
    std::vector<std::string> files;        // labels for messages; 0 is the file itself
    std::filesystem::path contentFolder;   // where template paths are found
    // Keep the values that `fields` point into alive.
    std::vector<std::shared_ptr<const Json>> documents;
    std::vector<std::shared_ptr<const ScenePlan>> templates;
};

struct CompileResult {
    std::shared_ptr<const ScenePlan> plan;  // null when errors is not empty
    std::vector<std::string> errors;
};

// A scene file: {"objects": [...]}. A template file: one object entry as the root.
enum class FileKind { scene, objectTemplate };

// `label` names the file in messages (a content path such as "scenes/hub.json").
CompileResult CompileText(std::string_view text, std::string label, FileKind kind,
                          const std::filesystem::path& contentFolder);
CompileResult CompileJson(std::shared_ptr<const Json> document, std::string label, FileKind kind,
                          const std::filesystem::path& contentFolder);
// Reads a file (cached by path and modification time).
CompileResult CompileFile(const std::filesystem::path& file, std::string label, FileKind kind,
                          const std::filesystem::path& contentFolder);
// A template by its content path ("templates/bubble.json"), cached.
CompileResult CompileTemplate(std::string_view contentPath, const std::filesystem::path& contentFolder);
void ClearPlanCache();

// Checks a content path: relative, no "..", no NUL. Empty on success, else why not.
std::string CheckContentPath(std::string_view path);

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

// The content folder the plan being instantiated reads templates from, for field codecs that
// load templates; null outside an instantiation's field reads.
const std::filesystem::path* CurrentContentFolder(const ReadContext& ctx);

}  // namespace detail
}  // namespace Engine
