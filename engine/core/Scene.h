#pragma once
// A loaded scene: a named set of root objects. The World owns scenes; code keeps Scene* only
// while the scene is loaded (see World::IsLoaded).
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class GameObject;

class Scene {
public:
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    int buildIndex() const { return buildIndex_; }
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    // The roots, in hierarchy order. Valid until the next change of the scene's roots.
    std::vector<GameObject*> GetRootGameObjects() const;
    size_t rootCount() const { return roots_.size(); }

private:
    friend class World;
    friend class GameObject;
    friend class Transform;
    std::string name_, path_;
    int buildIndex_ = -1;
    int handle_ = 0;
    bool loaded_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace Engine
