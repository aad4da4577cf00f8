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
#include "engine/scene/PlainValue.h"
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

struct PlanTarget {
    bool component = false;
    uint32_t index = 0;
};

// A single reference found before the plan is instantiated.
struct PlanReference {
    enum class Kind : uint8_t {
        none,       // not found ahead: the written value is read
        empty,      // names nothing
        object,     // the plan's object `index`
        component,  // the plan's component `index`
        transform,  // the Transform of the plan's object `index`
        external,   // InstantiateOptions::externals[index]
    };
    Kind kind = Kind::none;
    uint32_t index = 0;
};

// One of three forms: a value of the member's own type (`plain`, see PlainValue.h), a
// reference already looked up, or the written value for the field's codec.
struct PlanField {
    uint32_t component = 0;
    uint32_t field = 0;  // index into type->fields
    uint32_t scope = 0;  // where the value's references are looked up
    uint32_t file = 0;   // where the value was written
    const Json* value = nullptr;
    const void* plain = nullptr;
    PlanReference reference;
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
    std::shared_ptr<const ValueArena> plainValues;
    std::vector<std::shared_ptr<const ScenePlan>> templates;
};

struct CompileResult {
    std::shared_ptr<const ScenePlan> plan;  // null when errors is not empty
    std::vector<std::string> errors;
};

// A scene file: {"objects": [...]}. A template file: one object entry as the root.
enum class FileKind { scene, objectTemplate };

// A file with many faults gets this many messages and a count of the rest.
constexpr size_t MAX_ERRORS = 50;

// The faults of one compilation or instantiation, capped at MAX_ERRORS.
class ErrorList {
public:
    void Add(std::string message) {
        if (messages_.size() < MAX_ERRORS) {
            messages_.push_back(std::move(message));
        } else {
            ++dropped_;
        }
    }
    bool Empty() const { return messages_.empty(); }
    bool Full() const { return messages_.size() >= MAX_ERRORS; }
    std::vector<std::string> Take() {
        if (dropped_ > 0) messages_.push_back("... and " + std::to_string(dropped_) + " more errors");
        dropped_ = 0;
        return std::move(messages_);
    }

private:
    std::vector<std::string> messages_;
    size_t dropped_ = 0;
};

inline std::string Quote(std::string_view s) { return "'" + std::string(s) + "'"; }

}  // namespace detail
}  // namespace Engine
