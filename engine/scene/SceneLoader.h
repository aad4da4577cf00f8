#pragma once
// Scene files: JSON descriptions of objects, their components and field values, references
// and object templates (the format is written down in docs/scene-format.md).
//
// Loading is all or nothing. Any fault (a malformed file, an unknown type or field, a value of
// the wrong kind, a dangling or ambiguous reference, a missing template) leaves the scene as it
// was: no object of the file is created and none wakes. Every fault is logged at error level
// and returned, each naming the file and the place (object path, component, field).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GameObject;
class Scene;

struct SceneLoadOptions {
    // Where template paths ("templates/bubble.json") are found; empty: Paths::AssetsFolder().
    std::filesystem::path contentFolder;
    // How messages name the file; empty: the path as given.
    std::string label;
};

struct SceneLoadResult {
    std::vector<std::string> errors;
    std::vector<GameObject*> roots;  // the new root objects, in file order
    bool ok() const { return errors.empty(); }
};

// Loads every object of the file as roots of `scene`, in the current World. The objects wake
// (Awake, OnEnable) when the load returns, after every object exists and every field and
// reference is set; inside an outer ConstructionScope they wake when that scope ends.
// Compiled files are cached by path and modification time, so loading a file again skips
// parsing.
SceneLoadResult LoadSceneFile(Scene& scene, const std::filesystem::path& file, const SceneLoadOptions& options = {});
SceneLoadResult LoadSceneText(Scene& scene, std::string_view text, const SceneLoadOptions& options = {});

// Forgets every compiled scene and template file (content reloads, tests).
void ClearSceneCache();

}  // namespace Engine
