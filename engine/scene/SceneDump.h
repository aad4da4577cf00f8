#pragma once
// A readable listing of loaded objects for content authors: the hierarchy, each object's
// state and transform, its components and the value of every registered field, written in
// the scene-file form (references as {"ref": "<object path>"}).
#include <string>
#include <vector>

namespace Engine {

class GameObject;
class Scene;

std::string DumpObjects(const std::vector<GameObject*>& roots);
std::string DumpScene(const Scene& scene);

}  // namespace Engine
