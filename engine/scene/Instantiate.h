#pragma once
// Copies made at run time: of a live object tree, or of an object template file.
//
// A copy is made through the component registry: registered fields are written out and read
// back into new components, so only registered component types and fields are copied (others
// keep their constructor defaults; an unregistered component type is left out with a warning).
// References inside the copied tree point at the copies; references outside it keep their
// targets. The copies wake (Awake, OnEnable) after every field is set, before Instantiate
// returns (or when an outer ConstructionScope ends). A root copy is named like its original
// with "(Clone)" appended, and goes under `parent` or, without one, into the active scene.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/scene/FieldCodec.h"

namespace Engine {

namespace detail {
struct ScenePlan;
}

// A field value naming what to copy: an object template file (written in scene files as its
// content path, "templates/bubble.json") or an object of the scene ({"ref": "<id>"}).
class ObjectTemplate {
public:
    ObjectTemplate() = default;
    // Compiles the template file (once; later calls reuse it). Empty, with the errors logged,
    // when the file is missing or faulty.
    static ObjectTemplate Load(std::string_view contentPath);
    static ObjectTemplate Of(GameObject* object);

    // Empty when nothing was set, or when the object it copies has been destroyed.
    bool isEmpty() const { return !plan_ && !object_; }
    explicit operator bool() const { return !isEmpty(); }
    const std::string& path() const { return path_; }      // the template file; empty for objects
    GameObject* object() const { return object_.Get(); }   // the object copied; null for files

private:
    friend struct FieldCodec<ObjectTemplate>;
    friend GameObject* Instantiate(const ObjectTemplate&, Transform*);
    friend GameObject* Instantiate(const ObjectTemplate&, Vec3, Quat, Transform*);
    std::shared_ptr<const detail::ScenePlan> plan_;
    std::string path_;
    Ref<GameObject> object_;
};

template <>
struct FieldCodec<ObjectTemplate> {
    static std::string Label() { return "object template"; }
    static bool Read(const Json& v, ObjectTemplate& out, ReadContext& ctx);
    static Json Write(const ObjectTemplate& value, WriteContext& ctx);
};

// Each returns the root copy, or nullptr with the errors logged.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
// The copy placed at a world position and rotation before it wakes.
GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
GameObject* Instantiate(const ObjectTemplate& source, Transform* parent = nullptr);
GameObject* Instantiate(const ObjectTemplate& source, Vec3 position, Quat rotation, Transform* parent = nullptr);
// A template file by its content path.
GameObject* InstantiateTemplate(std::string_view contentPath, Transform* parent = nullptr);

}  // namespace Engine
